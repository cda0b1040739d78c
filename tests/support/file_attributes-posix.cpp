/*
 * Makes hidden entries by putting a dot before the name, which the creators return, and makes
 * named pipes.
 */
#include "tests/support/file_attributes.h"

#include "util/fs.h"

#include <filesystem>
#include <sys/stat.h>

std::filesystem::path ReachablePath(const std::string& fullPath) {
    return std::filesystem::path(fullPath);
}

std::string CreateHiddenFile(const std::string& folder, const std::string& baseName) {
    const std::string name = "." + baseName;
    // This folder is joined with a backslash for WriteFileBytes, whereas CreateHiddenFolder takes
    // a native path.
    WriteFileBytes(folder + "\\" + name, "hidden");
    return name;
}

std::string CreateHiddenFolder(const std::string& nativeFolder, const std::string& baseName) {
    std::filesystem::create_directory(nativeFolder + "/." + baseName);
    return "." + baseName;
}

bool MakePipe(const std::filesystem::path& path) {
    // An existing path makes mkfifo fail, giving false.
    return ::mkfifo(path.c_str(), 0600) == 0;
}
