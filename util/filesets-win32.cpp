#include "util/filesets.h"
#include "util/wide.h"

#include <windows.h>

bool IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string GetSystemFolder() {
    wchar_t buffer[1024];
    const UINT length = GetSystemDirectoryW(buffer, sizeof buffer / sizeof *buffer);
    std::string folder = Utf8(std::wstring_view(buffer, length < sizeof buffer ? length : 0));
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder;
}
