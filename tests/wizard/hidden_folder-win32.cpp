/*
 * Creates the folder first, since only an existing one can be given the attribute; its name stays
 * baseName.
 */
#include "tests/wizard/hidden_folder.h"

#include <filesystem>
#include <windows.h>

std::string CreateHiddenFolder(const std::string& nativeFolder, const std::string& baseName) {
    const std::string path = nativeFolder + "\\" + baseName;
    std::filesystem::create_directory(path);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    return baseName;
}
