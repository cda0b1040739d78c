#include "tests/support/file_attributes.h"

#include "util/fs.h"

#include <filesystem>

std::filesystem::path ReachablePath(const std::string& fullPath) {
    return std::filesystem::path(fullPath);
}

std::string CreateHiddenFile(const std::string& folder, const std::string& baseName) {
    const std::string name = "." + baseName;
    WriteFileBytes(folder + "\\" + name, "hidden");
    return name;
}

std::string CreateHiddenFolder(const std::string& nativeFolder, const std::string& baseName) {
    std::filesystem::create_directory(nativeFolder + "/." + baseName);
    return "." + baseName;
}
