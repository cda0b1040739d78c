/*
 * Asks Windows for its folders, through FolderFrom, and for the search path.
 */
#include "util/filesets.h"

#include "util/environment.h"
#include "util/wide.h"

#include <windows.h>

bool IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit too, so a missing path must be
    // ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// A folder that a Windows function writes into a buffer, without its trailing backslash.
std::string FolderFrom(UINT(WINAPI* get)(LPWSTR, UINT)) {
    wchar_t buffer[1024];
    const UINT length = get(buffer, sizeof buffer / sizeof *buffer);
    // When the buffer is too small the length returned is the size needed, 1024 or more; that
    // gives an empty folder, as does the 0 of a failure.
    std::string folder =
        Utf8(std::wstring_view(buffer, length < sizeof buffer / sizeof *buffer ? length : 0));
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

} // namespace

std::string GetSystemFolder() {
    return FolderFrom(GetSystemDirectoryW);
}

std::string GetSystemFolder64() {
    BOOL wow64 = FALSE;
    // Set for a 32-bit process on 64-bit Windows, whose accesses to System32 are redirected to
    // SysWOW64; Sysnative gets round that and exists only for such processes.
    if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64)
        return GetWindowsFolder() + "\\Sysnative";
    return GetSystemFolder();
}

std::string GetWindowsFolder() {
    return FolderFrom(GetSystemWindowsDirectoryW);
}

std::string InheritedSearchPath() {
    return EnvironmentVariable("PATH").value_or("");
}
