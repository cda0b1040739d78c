#include "util/environment.h"

#include "util/wide.h"

#include <windows.h>

std::optional<std::string> EnvironmentVariable(const std::string& name) {
    const std::wstring wideName = Utf16(name);
    std::wstring value;
    // Another thread may make the value longer between the two calls: then
    // the size asked for again is larger, and the value is read once more.
    for (DWORD size = 0;;) {
        value.resize(size);
        // An empty value also gives 0; only the error code tells it apart.
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length =
            ::GetEnvironmentVariableW(wideName.c_str(), size ? value.data() : nullptr, size);
        if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return std::nullopt;
        if (length == 0)
            return std::string();
        if (length < size) {
            value.resize(length);
            return Utf8(value);
        }
        size = length; // the size it needs, with the closing null
    }
}
