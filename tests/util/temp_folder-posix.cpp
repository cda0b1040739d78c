/*
 * Hides the file by its name, so the returned name differs from baseName.
 */
#include "tests/util/temp_folder.h"

#include "util/fs.h"

std::string CreateHiddenFile(const std::string& folder, const std::string& baseName) {
    const std::string name = "." + baseName;
    WriteFileBytes(folder + "\\" + name, "hidden");
    return name;
}
