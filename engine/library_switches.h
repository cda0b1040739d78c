#pragma once

#include "engine/recompile_request.h"

#include <string>

// How a run's choices go into text: the conditional symbols of the include
// files, and the library's version file.

// Comments the conditional-symbol lines of an include file out ("//" in
// front) or back in to match the run's choices, and writes the file back with
// CR LF after every line. A missing file is skipped; one that cannot be read
// or written raises EFileError. Running it twice changes nothing the second time.
void SwitchDefines(const std::string& path, const RecompileRequest& request);

// The text a run logs when it finds no version file.
inline constexpr const char* MissingLibraryVersion = "pvxVersion.inc not exists";

// The library version from the first line of "pvxVersion.inc": at most its
// first 20 characters, apostrophes removed. A file that cannot be read, or an
// empty one, gives MissingLibraryVersion.
std::string ReadLibraryVersion(const std::string& path);
