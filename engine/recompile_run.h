#pragma once

#include "engine/recompile_host.h"
#include "engine/recompile_request.h"

// A whole recompile: include switches, run log header, folder-box checks, the
// resource compiler runs and the chosen package groups. Raises the error that
// ends a run after its clean-up. A second run while one is under way is refused
// with an error, since runs share their working files and the current folder.
void RunRecompile(const RecompileRequest& request, RecompileHost& host);
