/*
 * Takes the folders and the search path from environment variables, read anew at each call, with
 * fixed fallbacks.
 */
#include "util/filesets.h"

#include "util/fs.h"

#include <cstdlib>
#include <sys/stat.h>

bool IsDirectory(const std::string& path) {
    struct stat info;
    // stat follows links, so a link to a folder counts as a folder.
    return !path.empty() && stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

std::string Configured(const char* variable, const char* fallback) {
    const char* configured = std::getenv(variable);
    // A variable set to an empty text counts as unset.
    return configured && *configured ? configured : fallback;
}

} // namespace

std::string GetSystemFolder() {
    return Configured("VR_SYSTEM_FOLDER", "/windows/system32");
}

std::string GetSystemFolder64() {
    return GetSystemFolder();
}

std::string GetWindowsFolder() {
    return Configured("VR_WINDOWS_FOLDER", "/windows");
}

std::string InheritedSearchPath() {
    return Configured("VR_IDE_PATH", "");
}
