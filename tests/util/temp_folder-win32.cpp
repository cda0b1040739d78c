/*
 * Writes the file first, since only an existing file can be given the hidden attribute.
 */
#include "tests/util/temp_folder.h"

#include "util/fs.h"

#include <windows.h>

std::string CreateHiddenFile(const std::string& folder, const std::string& baseName) {
    const std::string path = folder + "\\" + baseName;
    WriteFileBytes(path, "hidden");
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    return baseName;
}
