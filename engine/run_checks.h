#pragma once

#include "engine/recompile_request.h"

// What must hold before a run changes anything, each ending the run with an
// Exception that tells the user what to do: the chosen IDE is installed (it
// has a root folder and the platform's compiler), WorkDir is the library's
// installation folder (it holds "Source"), the IDE is not running, and no
// runtime package in the system folder (x64: "Bin64") that the run would
// replace is held open by a running program.
void CheckBeforeRun(const RecompileRequest& request);

// The IDE's name in messages: the IDE list's text without its "(Delphi, C++)".
std::string IdeName(const std::string& compilerTitle);
