/*
 * Answers the converter's questions about folders and files with the ANSI Windows calls, so paths
 * are byte strings in the code page those calls use. ListFolder takes names and attributes from
 * the search itself and needs no second lookup per entry. Failed lookups become empty or false
 * results, while CurrentFolder throws.
 */
#include "resconv/fsys.h"

#include "util/errors.h"

#include <windows.h>

#include <string_view>

namespace {

constexpr DWORD SkippedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool IsDotOrDotDot(std::string_view name) {
    return name == "." || name == "..";
}

} // namespace

std::vector<TFolderEntry> ListFolder(const std::string& folder) {
    std::vector<TFolderEntry> entries;
    WIN32_FIND_DATAA found{};
    // This call already delivers the first entry, so the loop below handles an entry before asking
    // for the next.
    const HANDLE search = FindFirstFileA(JoinPath(folder, "*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return entries;
    }
    do {
        if ((found.dwFileAttributes & SkippedAttributes) == 0 && !IsDotOrDotDot(found.cFileName)) {
            entries.push_back(
                {found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return entries;
}

std::optional<TFolderIdentity> FolderIdentity(const std::string& folder) {
    // Opening a folder needs backup semantics; links and junctions are followed.
    const HANDLE handle =
        CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // Kept in a variable so that the handle is closed whether or not the query succeeded.
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known) {
        return std::nullopt;
    }
    // A file index is unique only within its volume, so the serial number goes with it. The halves
    // 1 and 2 combine to 0x100000002.
    return TFolderIdentity{info.dwVolumeSerialNumber,
                           static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 |
                               info.nFileIndexLow};
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.ends_with('\\') ? folder + name : folder + '\\' + name;
}

std::string FileNameOf(const std::string& path) {
    // Either delimiter ends the folder part: "a\b/c.tbc" gives "c.tbc".
    const size_t delimiter = path.find_last_of("\\/");
    return delimiter == std::string::npos ? path : path.substr(delimiter + 1);
}

std::string CurrentFolder() {
    // The size asked for here counts the terminating zero, the later length does not: for "C:\src"
    // they are 7 and 6. A length not below the size means the path no longer fits, and is treated
    // as a failure.
    const DWORD size = GetCurrentDirectoryA(0, nullptr);
    std::string path(size, '\0');
    const DWORD length = size == 0 ? 0 : GetCurrentDirectoryA(size, path.data());
    if (length == 0 || length >= size) {
        throw EOSError("Cannot find the current folder (error " + std::to_string(GetLastError()) +
                       ")");
    }
    path.resize(length);
    return path;
}

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool RemoveFile(const std::string& path) {
    return DeleteFileA(path.c_str()) != 0;
}
