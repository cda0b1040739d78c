/*
 * Reads the link /proc/self/exe into a growing buffer and cuts the path at its last slash.
 */
#include "wizard/work_dir.h"

#include "util/errors.h"
#include "util/oserror.h"

#include <unistd.h>

std::string WorkDir() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            throw EOSError("Cannot find the program's own file: " + LastOSErrorText());
        // readlink cuts a long path silently, so a completely filled buffer counts as too small.
        if (static_cast<std::size_t>(length) < path.size())
            return path.substr(0, path.rfind('/', static_cast<std::size_t>(length))) + "\\";
        path.resize(path.size() * 2);
    }
}
