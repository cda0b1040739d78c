/*
 * Asks Windows for the running module's file name and keeps it through the last backslash.
 */
#include "wizard/work_dir.h"

#include "util/errors.h"
#include "util/oserror.h"
#include "util/wide.h"

#include <windows.h>

std::string WorkDir() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            throw EOSError("Cannot find the program's own file: " + LastOSErrorText());
        // A name that does not fit returns the full buffer size, so the buffer doubles, 260 to
        // 520.
        if (length < path.size())
            return Utf8(path.substr(0, path.rfind(L'\\', length) + 1));
        path.resize(path.size() * 2);
    }
}
