#pragma once

#include "engine/recompile_request.h"

#include <string>

// Comments the conditional-symbol lines of an include file out ("//" in
// front) or back in to match the run's choices, and writes the file back with
// CR LF after every line. A missing file is skipped; one that cannot be read
// or written raises EFileError. Running it twice changes nothing the second time.
void SwitchDefines(const std::string& path, const RecompileRequest& request);
