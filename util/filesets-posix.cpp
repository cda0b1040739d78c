#include "util/filesets.h"

#include "util/fs.h"

#include <cstdlib>
#include <sys/stat.h>

bool IsDirectory(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string GetSystemFolder() {
    const char* configured = std::getenv("VR_SYSTEM_FOLDER");
    return configured && *configured ? configured : "/windows/system32";
}
