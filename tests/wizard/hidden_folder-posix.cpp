/*
 * Hides the folder by a leading dot, so the returned name differs from baseName.
 */
#include "tests/wizard/hidden_folder.h"

#include <filesystem>

std::string CreateHiddenFolder(const std::string& nativeFolder, const std::string& baseName) {
    std::filesystem::create_directory(nativeFolder + "/." + baseName);
    return "." + baseName;
}
