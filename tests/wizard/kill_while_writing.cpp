// Loaded into a program with LD_PRELOAD: kills it with SIGKILL halfway through
// its first write into a temporary file of a replacement (a hidden ".vrtmp"
// file) in the folder that VR_KILL_WRITING_IN names, as "kill -9" or a power
// cut would in the middle of writing a package.

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

bool WritesTemporaryFileIn(int fd, std::string_view folder) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = readlink(link, target, sizeof target);
    if (length <= 0)
        return false;
    const std::string_view path(target, static_cast<size_t>(length));
    const std::string prefix = std::string(folder) + "/.";
    return path.starts_with(prefix) && path.ends_with(".vrtmp") &&
           path.find('/', prefix.size()) == std::string_view::npos;
}

} // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto realWrite = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    const char* folder = std::getenv("VR_KILL_WRITING_IN");
    if (folder && *folder && count > 1 && WritesTemporaryFileIn(fd, folder)) {
        realWrite(fd, buffer, count / 2);
        raise(SIGKILL);
    }
    return realWrite(fd, buffer, count);
}
