#pragma once

#include "engine/recompile_host.h"
#include "engine/recompile_request.h"

// The pane's last line, instead of "Done", when packages were chosen but the
// compiler ran for none of them (every package source was missing).
inline constexpr const char* NoPackageCompiledLine =
    "No package compiled: none of the chosen packages' sources was found (see recompile.log)";

// A whole recompile: the checks before it (CheckBeforeRun), include switches,
// run log header, folder-box checks, the resource compiler runs, the chosen
// package groups and, when installing and every package compiled, the IDE's
// library path. Raises the error that ends a run after its clean-up. A second
// run while one is under way is refused with an error, since runs share their
// working files and the current folder.
void RunRecompile(const RecompileRequest& request, RecompileHost& host);
