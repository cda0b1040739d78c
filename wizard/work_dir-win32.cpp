#include "wizard/work_dir.h"

#include "util/errors.h"
#include "util/oserror.h"

#include <windows.h>

std::string WorkDir() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            throw EOSError("Cannot find the program's own file: " + LastOSErrorText());
        if (length < path.size())
            return path.substr(0, path.rfind('\\', length) + 1);
        path.resize(path.size() * 2);
    }
}
