/*
 * Toggles the three write bits and leaves the other permissions as they are; a failure throws,
 * since no error_code is passed.
 */
#include "tests/support/file_attributes.h"

#include "util/fs.h"

#include <filesystem>

namespace fs = std::filesystem;

void SetReadOnly(const std::string& path, bool readOnly) {
    fs::permissions(NativePath(path),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    readOnly ? fs::perm_options::remove : fs::perm_options::add);
}
