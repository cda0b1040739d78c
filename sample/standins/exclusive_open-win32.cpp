#include "sample/standins/exclusive_open.h"

#include "util/wide.h"

#include <windows.h>

bool OpenWithoutSharing(const std::string& path) {
    // Kept open on purpose: the handle is the point of the program.
    return CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr) != INVALID_HANDLE_VALUE;
}
