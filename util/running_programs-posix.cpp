#include "util/running_programs.h"

#include "util/errors.h"
#include "util/fs.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <unistd.h>

namespace {

// The program file's real path: /proc names a process's program without links.
std::string RealPath(const std::string& path) {
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? std::string(real) : path;
}

bool IsProcessNumber(const char* name) {
    for (const char* c = name; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return false;
    return *name != '\0';
}

// The program file of the process, or empty when it cannot be read
// (another user's process, a kernel thread, or one that has just ended).
std::string ProgramFile(const char* processNumber) {
    const std::string link = std::string("/proc/") + processNumber + "/exe";
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

std::optional<std::uint32_t> FindRunningProgram(const std::string& programPath) {
    const std::string wanted = RealPath(NativePath(programPath));
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    if (!proc)
        throw EOSError("Cannot list the running processes: /proc cannot be read");
    while (const dirent* entry = readdir(proc.get())) {
        if (IsProcessNumber(entry->d_name) && ProgramFile(entry->d_name) == wanted)
            return static_cast<std::uint32_t>(std::strtoul(entry->d_name, nullptr, 10));
    }
    return std::nullopt;
}

bool FileInUse(const std::string&) {
    return false;
}
