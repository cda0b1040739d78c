/*
 * Hides test files and folders through the Win32 attribute, and gives full paths the prefix that
 * lifts the usual length limit.
 */
#include "tests/support/file_attributes.h"

#include "util/fs.h"
#include "util/wide.h"

#include <filesystem>
#include <windows.h>

std::filesystem::path ReachablePath(const std::string& fullPath) {
    // With this prefix Windows takes the path literally, so fullPath must be absolute and use
    // backslashes: a '/' or ".." is not resolved.
    return std::filesystem::path(L"\\\\?\\" + Utf16(fullPath));
}

std::string CreateHiddenFile(const std::string& folder, const std::string& baseName) {
    const std::string path = folder + "\\" + baseName;
    WriteFileBytes(path, "hidden");
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    return baseName;
}

std::string CreateHiddenFolder(const std::string& nativeFolder, const std::string& baseName) {
    const std::string path = nativeFolder + "\\" + baseName;
    std::filesystem::create_directory(path);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    return baseName;
}

bool MakePipe(const std::filesystem::path&) {
    return false;
}
