/*
 * Reads, writes, lists, renames and identifies files through the wide-character Win32 calls,
 * widening the narrow path strings on the way. Plain writes go straight into the target, while a
 * replacement is staged: the TStagedFile constructor fills and flushes a hidden temporary in the
 * target's folder, PutInPlace renames it over the target, and the destructor deletes it if that
 * never happened. Temporary names are built from the process id, which lets a later run tell files
 * left by ended programs from those still in use. Operations that must succeed throw EFileError
 * with the system's error text; queries and deletions report failure through their results.
 */
#include "util/errors.h"
#include "util/fs.h"
#include "util/fs_checks.h"
#include "util/oserror.h"
#include "util/path.h"
#include "util/temporary_files.h"
#include "util/wide.h"

#include <algorithm>
#include <windows.h>

namespace {

// Closes a file handle when it leaves scope.
class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : Handle(handle) {}
    ~FileHandle() {
        if (Valid())
            CloseHandle(Handle);
    }
    // A copy would close the same handle a second time.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null, so this test does not suit
    // handles from OpenProcess, which returns null.
    bool Valid() const { return Handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return Handle; }

  private:
    HANDLE Handle;
};

// Widens before shifting, since shifting a 32-bit DWORD by 32 is undefined. High 1 and low 2 give
// 4294967298.
std::uint64_t JoinHighLow(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// Loops because one WriteFile call may take fewer bytes than offered. Empty input writes nothing
// and succeeds.
void WriteAll(const FileHandle& file, const std::string& path, std::string_view bytes) {
    while (!bytes.empty()) {
        // The cap keeps the length within a DWORD even where size_t is 64 bits. 2,500,000 bytes go
        // out as 1,048,576, 1,048,576 and 402,848 if each write is complete.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20));
        DWORD written = 0;
        // A successful write of zero bytes counts as failure too, or the loop would never end.
        if (!WriteFile(file.Get(), bytes.data(), chunk, &written, nullptr) || written == 0)
            throw EFileError("Cannot write file \"" + path + "\". " + LastOSErrorText());
        bytes.remove_prefix(written);
    }
}

} // namespace

// Windows refuses to open a read-only file for writing; Wine running as root
// does not, so the attribute is checked here as well.
void CheckNotReadOnly(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the read-only one included, so without the first
    // test a missing file would be reported as read-only.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw ReadOnlyError(path);
}

EFileError ReadOnlyError(const std::string& path) {
    return EFileError("Cannot create file \"" + path + "\". The file is read-only");
}

namespace {

// Other programs may read the file while it is open here, but not write to it. The caller owns the
// returned handle.
HANDLE OpenForWriting(const std::string& path, DWORD access, DWORD disposition) {
    const HANDLE handle = CreateFileW(WidePath(path).c_str(), access, FILE_SHARE_READ, nullptr,
                                      disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw EFileError("Cannot create file \"" + path + "\". " + LastOSErrorText());
    return handle;
}

void WriteWithDisposition(const std::string& path, std::string_view bytes, DWORD access,
                          DWORD disposition) {
    // Must come before the open, because CREATE_ALWAYS empties an existing file as it opens it.
    CheckNotReadOnly(path);
    const FileHandle file(OpenForWriting(path, access, disposition));
    WriteAll(file, path, bytes);
}

// A new hidden file beside `path` under a name no other file has: created
// exclusively, so never through a link that happens to bear the name.
HANDLE CreateTemporaryBeside(const std::string& path, std::string& temporary) {
    // Staying in the target's folder keeps the later rename within one volume; MoveFileExW is not
    // given the flag that lets it copy across volumes.
    const std::string folder = FolderPart(path);
    for (unsigned attempt = 0;; ++attempt) {
        temporary = folder + TemporaryFileName(ThisProcess(), attempt);
        const HANDLE handle = CreateFileW(WidePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        // Only a name already taken leads to another attempt. Any other error returns the invalid
        // handle, with `temporary` still holding the last name tried.
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return handle;
    }
}

bool ProcessRunning(DWORD process) {
    // Opening fails when no process has this id, which reads as not running. Denied access proves
    // that the process exists.
    const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (!handle)
        return GetLastError() == ERROR_ACCESS_DENIED; // another user's
    DWORD exitCode = 0;
    // An ended process can still be opened while someone holds a handle to it, so the exit code
    // has to be looked at too.
    const bool running = GetExitCodeProcess(handle, &exitCode) && exitCode == STILL_ACTIVE;
    CloseHandle(handle);
    return running;
}

// Calls `remove` with the path of each file in the folder (with its
// delimiter, or empty for the current one) whose name ends in the suffix and
// that `maker` tells a program no longer running made.
template <typename Maker, typename Remove>
void ForLeftFiles(const std::string& folder, std::string_view suffix, Maker maker, Remove remove) {
    WIN32_FIND_DATAW found;
    const std::string pattern = folder + "*" + std::string(suffix);
    HANDLE search = FindFirstFileW(WidePath(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = Utf8(found.cFileName);
        const std::optional<std::uint32_t> process = maker(name);
        // Names that `maker` does not recognise are left alone, and so are this program's own
        // files, since its process is running.
        if (process && !ProcessRunning(*process))
            remove(folder + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Removes the temporary files that programs no longer running left.
void RemoveLeftoversIn(const std::string& folder) {
    ForLeftFiles(folder, TemporaryFileSuffix, TemporaryFileWriter,
                 [](const std::string& path) { DeleteFileW(WidePath(path).c_str()); });
}

std::string SearchPattern(const std::string& folder) {
    if (folder.empty())
        return "*";
    const char last = folder.back();
    return folder + (last == '\\' || last == '/' || last == ':' ? "*" : "\\*");
}

} // namespace

std::string NativePath(std::string_view path) {
    return std::string(path);
}

std::string DisplayPath(std::string_view path) {
    return std::string(path);
}

// False for a folder, and also when the attributes cannot be read.
bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ReadFileBytes(const std::string& path) {
    // Sharing write access lets the open succeed on a file another program holds open for writing.
    FileHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        throw EFileError("Cannot open file \"" + path + "\". " + LastOSErrorText());
    std::string bytes;
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &count, nullptr))
            throw EFileError("Cannot read file \"" + path + "\". " + LastOSErrorText());
        // Success with zero bytes marks the end of the file. A file of 100,000 bytes typically
        // arrives as 65,536, then 34,464, then 0.
        if (count == 0)
            return bytes;
        bytes.append(buffer, count);
    }
}

// Writes in place, so a failure midway leaves the target cut short; ReplaceFileBytes avoids that.
void WriteFileBytes(const std::string& path, std::string_view bytes) {
    WriteWithDisposition(path, bytes, GENERIC_WRITE, CREATE_ALWAYS);
}

void AppendFileBytes(const std::string& path, std::string_view bytes) {
    // FILE_APPEND_DATA without the general write right makes writes land at the end of the file,
    // so no seek is needed. OPEN_ALWAYS keeps existing content and creates a missing file.
    WriteWithDisposition(path, bytes, FILE_APPEND_DATA, OPEN_ALWAYS);
}

void AppendOwnFileBytes(const std::string& path, std::string_view bytes) {
    CheckNotReadOnly(path);
    // The FileHandle takes over the handle from OpenOwnFile and closes it.
    const FileHandle file(reinterpret_cast<HANDLE>(OpenOwnFile(path, TOwnFileUse::Append)));
    if (!file.Valid())
        throw EFileError("Cannot create file \"" + path + "\". " + LastOSErrorText());
    WriteAll(file, path, bytes);
}

// Windows opens no folder handle for a path here: nothing to keep.
TFolderKeptOpen::TFolderKeptOpen(const std::string&) {}
TFolderKeptOpen::~TFolderKeptOpen() = default;

TStagedFile::TStagedFile(const std::string& path, std::string_view bytes)
    : Path(path), Target(path) {
    if (FirstReplacementIn(FolderPart(path)))
        RemoveLeftoversIn(FolderPart(path));
    try {
        // The handle is scoped inside the try block so that it is closed before the handler runs.
        // It was opened without sharing, and deleting the file would fail while it stayed open.
        const FileHandle file(CreateTemporaryBeside(path, Temporary));
        if (!file.Valid()) {
            // Otherwise the handler would try to delete a name that this object did not create.
            Temporary.clear(); // none was made
            throw EFileError("Cannot create file \"" + path + "\". " + LastOSErrorText());
        }
        WriteAll(file, path, bytes);
        // The data must reach the disk before the rename, or a power failure could leave the final
        // name on incomplete content.
        if (!FlushFileBuffers(file.Get()))
            throw EFileError("Cannot write file \"" + path + "\". " + LastOSErrorText());
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the cleanup is
        // repeated here.
        if (!Temporary.empty())
            DeleteFileW(WidePath(Temporary).c_str());
        throw;
    }
}

TStagedFile::~TStagedFile() {
    if (!Temporary.empty())
        DeleteFileW(WidePath(Temporary).c_str());
}

// The hidden attribute is cleared before the move, so the file does not turn up hidden under its
// final name. If either call fails, Temporary keeps its name and the destructor deletes the file.
void TStagedFile::PutInPlace() {
    // The replacement is an ordinary file, like any file written anew.
    if (!SetFileAttributesW(WidePath(Temporary).c_str(), FILE_ATTRIBUTE_NORMAL) ||
        !MoveFileExW(WidePath(Temporary).c_str(), WidePath(Target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw EFileError("Cannot write file \"" + Path + "\". " + LastOSErrorText());
    // An empty name tells the destructor that nothing is left to delete.
    Temporary.clear();
}

void ReplaceFileBytes(const std::string& path, std::string_view bytes) {
    CheckNotReadOnly(path);
    // The unnamed object lives until the end of the statement, so its destructor runs after
    // PutInPlace, also when that throws.
    TStagedFile(path, bytes).PutInPlace();
}

// The rename replaces the name, never what a link there points to.
void ReplaceOwnFileBytes(const std::string& path, std::string_view bytes) {
    CheckOwnFile(path);
    ReplaceFileBytes(path, bytes);
}

bool RemoveFile(const std::string& path) {
    return DeleteFileW(WidePath(path).c_str()) != 0;
}

void RenameFile(const std::string& from, const std::string& to, TRenameMode mode) {
    // Without the replace flag the move fails if `to` exists. Write-through makes the call wait
    // until the move is on disk.
    const DWORD replace = mode == TRenameMode::Replace ? MOVEFILE_REPLACE_EXISTING : 0;
    if (!MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                     replace | MOVEFILE_WRITE_THROUGH))
        throw EFileError("Cannot rename file \"" + from + "\" to \"" + to + "\". " +
                         LastOSErrorText());
}

std::uint32_t ThisProcess() {
    return GetCurrentProcessId();
}

// Files for which `kept` returns true appear in neither list; left.Kept holds those whose deletion
// failed.
TLeftBackups RemoveLeftBackups(const std::string& folder,
                               const std::function<bool(const std::string& path)>& kept) {
    TLeftBackups left;
    ForLeftFiles(folder, BackupFileSuffix, BackupFileMaker, [&](const std::string& path) {
        if (kept(path))
            return;
        const bool removed = DeleteFileW(WidePath(path).c_str()) != 0;
        (removed ? left.Removed : left.Kept).push_back(path);
    });
    return left;
}

bool LinkFile(const std::string& path, const std::string& link) {
    // CreateHardLinkW takes the new name first, the reverse of this function's order.
    return CreateHardLinkW(WidePath(link).c_str(), WidePath(path).c_str(), nullptr) != 0;
}

// Does nothing here; the renames above already ask for write-through.
void FlushFolder(const std::string&) {}

// Throws if the folder already exists, and does not create missing parents.
void CreateFolder(const std::string& path) {
    if (!CreateDirectoryW(WidePath(path).c_str(), nullptr))
        throw EFileError("Cannot create folder \"" + path + "\". " + LastOSErrorText());
}

std::string GetCurrentFolder() {
    // The first call returns the size with the terminating null, the second the length without it:
    // 7, then 6 for "C:\src". A length not below the size means the folder changed to a longer one
    // in between.
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = size ? GetCurrentDirectoryW(size, folder.data()) : 0;
    if (length == 0 || length >= size)
        throw EFileError("Cannot read the current folder. " + LastOSErrorText());
    folder.resize(length);
    return Utf8(folder);
}

// The current folder belongs to the whole process, so this changes what relative paths mean in
// other threads too.
void SetCurrentFolder(const std::string& path) {
    if (!SetCurrentDirectoryW(Utf16(path).c_str()))
        throw EFileError("Cannot change to folder \"" + path + "\". " + LastOSErrorText());
}

namespace {

// No access asked for: the look works on a file another program writes.
FileState ReadState(const std::string& path, DWORD flags) {
    const FileHandle file(CreateFileW(WidePath(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, flags, nullptr));
    // A missing file, a folder and a failed query all give the same empty state.
    BY_HANDLE_FILE_INFORMATION info;
    if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    // Volume serial number and file index together identify the file, so two hard links to it give
    // the same pair.
    return {true, JoinHighLow(info.nFileSizeHigh, info.nFileSizeLow),
            static_cast<std::int64_t>(JoinHighLow(info.ftLastWriteTime.dwHighDateTime,
                                                  info.ftLastWriteTime.dwLowDateTime)),
            info.dwVolumeSerialNumber, JoinHighLow(info.nFileIndexHigh, info.nFileIndexLow)};
}

} // namespace

// Follows a link to the file it points to, whereas ReadNameState looks at the link itself.
FileState ReadFileState(const std::string& path) {
    return ReadState(path, FILE_ATTRIBUTE_NORMAL);
}

FileState ReadNameState(const std::string& path) {
    return ReadState(path, FILE_FLAG_OPEN_REPARSE_POINT);
}

// Ask before PutInPlace, which clears the name looked up here.
FileState TStagedFile::State() const {
    return ReadNameState(Temporary);
}

std::optional<FolderIdentity> ReadFolderIdentity(const std::string& folder) {
    // Opening a folder needs backup semantics; links and junctions are followed.
    const FileHandle handle(CreateFileW(
        WidePath(folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!handle.Valid() || !GetFileInformationByHandle(handle.Get(), &info))
        return std::nullopt;
    return FolderIdentity{info.dwVolumeSerialNumber,
                          JoinHighLow(info.nFileIndexHigh, info.nFileIndexLow)};
}

std::vector<FolderEntry> ListFolder(const std::string& folder, std::string_view mask) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found;
    // The mask is applied here rather than by FindFirstFileW, so that it never
    // matches through a short 8.3 alias and both builds list the same names.
    HANDLE search = FindFirstFileW(WidePath(SearchPattern(folder)).c_str(), &found);
    // A folder that cannot be searched gives an empty list, just like one without matches.
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const std::string name = Utf8(found.cFileName);
        const DWORD skipped = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        // Skipping hidden files also keeps unfinished temporaries out of the list. The `continue`
        // goes on to the loop condition, so the search still advances.
        if (name == "." || name == ".." || (found.dwFileAttributes & skipped) != 0 ||
            !MatchesMask(name, mask))
            continue;
        entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}
