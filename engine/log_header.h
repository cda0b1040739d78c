#pragma once

#include "engine/recompile_request.h"

#include <ctime>

// Writes the run log's header: the moment of the run, the IDE and platform,
// the program's and the library's version, the edition and the settings.
// Raises EFileError when the run log cannot be written.
void WriteLogHeader(const RecompileRequest& request, std::time_t now);
