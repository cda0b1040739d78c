#pragma once

#include <string>

// The text a run logs when it finds no version file.
inline constexpr const char* MissingLibraryVersion = "pvxVersion.inc not exists";

// The library version from the first line of "pvxVersion.inc": at most its
// first 20 characters, apostrophes removed. A file that cannot be read, or an
// empty one, gives MissingLibraryVersion.
std::string ReadLibraryVersion(const std::string& path);
