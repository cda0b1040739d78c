#include "util/opened_folder.h"

#include "util/errors.h"
#include "util/oserror.h"
#include "util/wide.h"

#include <optional>
#include <vector>
#include <windows.h>

namespace {

// A level held open: for listing, which counts in the sharing checks (an
// open for the attributes alone would not), shared for reading and writing
// but not for deletion, so that no other program can rename, delete or
// replace it while it is held (Wine refuses that too), and the paths below
// it lead where they led when it was checked.
HANDLE OpenLevel(const std::string& level) {
    return CreateFileW(WidePath(level).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Symbolic links, junctions and volume mount points (these two share a
// tag) lead elsewhere. Windows marks ordinary folders with reparse points of
// other kinds too (cloud files, deduplication): those are no links and pass.
bool IsLink(const FILE_ATTRIBUTE_TAG_INFO& info) {
    return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (info.ReparseTag == IO_REPARSE_TAG_SYMLINK ||
            info.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

// The full path without the long-path prefix, a share as "\\server\share".
std::wstring Unprefixed(std::wstring path) {
    if (path.starts_with(L"\\\\?\\UNC\\"))
        return L"\\" + path.substr(7);
    if (path.starts_with(L"\\\\?\\"))
        return path.substr(4);
    return path;
}

std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length = size ? GetFullPathNameW(path.c_str(), size, full.data(), nullptr) : 0;
    full.resize(length < size ? length : 0);
    return full;
}

// The length of the root that is not opened: "C:\", or "\\server\share\".
std::size_t RootLength(const std::wstring& full) {
    if (!full.starts_with(L"\\\\"))
        return full.size() >= 3 ? 3 : full.size();
    const std::size_t share = full.find(L'\\', 2);
    const std::size_t end = share == std::wstring::npos ? share : full.find(L'\\', share + 1);
    return end == std::wstring::npos ? full.size() : end + 1;
}

std::wstring FinalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return Unprefixed(path);
        }
        path.resize(length);
    }
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Where a 32-bit program on 64-bit Windows lands by the path: the system
// folder's path leads to the 32-bit system folder (file system
// redirection), and so does its final path.
std::wstring Redirected(const std::wstring& path) {
    BOOL wow64 = FALSE;
    wchar_t system[MAX_PATH];
    wchar_t wow[MAX_PATH];
    if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64)
        return path;
    const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
    const UINT wowLength = GetSystemWow64DirectoryW(wow, MAX_PATH);
    if (systemLength == 0 || systemLength >= MAX_PATH || wowLength == 0 || wowLength >= MAX_PATH)
        return path;
    const std::wstring_view folder(system, systemLength);
    if (path.size() < folder.size() ||
        !SamePath(path.substr(0, folder.size()), std::wstring(folder)) ||
        (path.size() > folder.size() && path[folder.size()] != L'\\'))
        return path;
    return std::wstring(wow, wowLength) + path.substr(folder.size());
}

} // namespace

struct TOpenedFolder::TLevels {
    std::vector<HANDLE> Handles; // from the level below the root down

    ~TLevels() {
        for (const HANDLE handle : Handles)
            CloseHandle(handle);
    }
};

TOpenedFolder::TOpenedFolder(const std::string& folder) : Levels(std::make_unique<TLevels>()) {
    Folder = folder.ends_with('\\') || folder.ends_with('/') ? folder : folder + "\\";
    std::wstring full = Unprefixed(FullPath(WidePath(Folder)));
    if (full.empty())
        throw LevelRefusal(Folder, Folder, LastOSErrorText());
    while (full.size() > RootLength(full) && (full.ends_with(L'\\') || full.ends_with(L'/')))
        full.pop_back();
    std::size_t end = RootLength(full);
    while (end < full.size()) {
        end = std::min(full.find(L'\\', end + 1), full.size());
        const std::string level = Utf8(full.substr(0, end));
        const HANDLE handle = OpenLevel(level);
        if (handle == INVALID_HANDLE_VALUE)
            throw LevelRefusal(Folder, level, LastOSErrorText());
        Levels->Handles.push_back(handle);
        FILE_ATTRIBUTE_TAG_INFO info;
        if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info))
            throw LevelRefusal(Folder, level, LastOSErrorText());
        if (IsLink(info))
            throw LevelRefusal(Folder, level, LinkLevel);
        if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            throw LevelRefusal(Folder, level, "is not a folder");
    }
    if (Levels->Handles.empty())
        throw LevelRefusal(Folder, Folder, "is a drive's or share's root, which is never opened");
    // Short (8.3) names stand for the long ones.
    const std::wstring asked = WidePath(Utf8(full));
    std::wstring longPath(asked.size() + MAX_PATH, L'\0');
    const DWORD length =
        GetLongPathNameW(asked.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
    longPath.resize(length < longPath.size() ? length : 0);
    // Wine shows a POSIX link as a plain folder: its final path tells.
    const std::wstring final = FinalPath(Levels->Handles.back());
    if (final.empty() || !SamePath(final, Redirected(Unprefixed(longPath))))
        throw LevelRefusal(Folder, Utf8(full),
                           "leads to \"" + Utf8(final) +
                               "\", not to the folder asked for. Set the IDE's folder to that "
                               "folder, then start again");
}

TOpenedFolder::~TOpenedFolder() = default;

FileState TOpenedFolder::StateOf(const std::string& name) const {
    return ReadNameState(PathOf(name));
}

TNameInfo TOpenedFolder::Look(const std::string& name) const {
    return LookAtName(PathOf(name));
}

std::string TOpenedFolder::ReadBytes(const std::string& name, std::uint64_t largest) const {
    if (LookAtName(PathOf(name)).Kind == TNameKind::Link)
        throw NotRegularFileError(PathOf(name));
    return ReadRegularFileBytes(PathOf(name), largest);
}

void TOpenedFolder::Rename(const std::string& from, const std::string& to, TRenameMode mode) const {
    RenameFile(PathOf(from), PathOf(to), mode);
}

bool TOpenedFolder::Remove(const std::string& name) const {
    return RemoveFile(PathOf(name));
}

std::vector<FolderEntry> TOpenedFolder::List(std::string_view mask) const {
    return ListFolder(Folder, mask);
}

TLeftBackups
TOpenedFolder::RemoveLeftBackups(const std::function<bool(const std::string& path)>& kept) const {
    return ::RemoveLeftBackups(Folder, kept);
}

struct TOpenedFolder::TStaged::TFile {
    std::optional<TStagedFile> Staged;
};

TOpenedFolder::TStaged::TStaged(const TOpenedFolder& folder, const std::string& name,
                                std::string_view bytes)
    : Folder(folder), Name(name), File(std::make_unique<TFile>()) {
    File->Staged.emplace(Folder.PathOf(name), bytes);
}

TOpenedFolder::TStaged::~TStaged() = default;

void TOpenedFolder::TStaged::PutInPlace() {
    File->Staged->PutInPlace();
}

FileState TOpenedFolder::TStaged::State() const {
    return File->Staged->State();
}
