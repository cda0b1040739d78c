#include "util/filesets.h"

#include <windows.h>

bool IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string GetSystemFolder() {
    char buffer[1024];
    const UINT length = GetSystemDirectoryA(buffer, sizeof buffer);
    std::string folder(buffer, length < sizeof buffer ? length : 0);
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder;
}
