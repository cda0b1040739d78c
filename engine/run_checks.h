#pragma once

#include "engine/run_plan.h"

#include <string>

// What must hold before a run changes anything. Each check ends the run with
// an Exception that tells the user what is wrong.

// First the texts that a run writes into "run.bat", which come from outside
// the program (the registry, the folder boxes, the program's own folder): a
// double quote, a percent sign or a control character (line breaks included)
// in one of them would change what the batch file does, so such a value ends
// the run, before anything is touched, with an Exception that names the
// setting. Then: the chosen IDE is installed (it has a root folder and the
// platform's compiler), WorkDir is the library's installation folder (it
// holds "Source"), the IDE is not running, and no runtime package in the
// system folder (x64: "Bin64") that the run would replace is held open by a
// running program; each with an Exception that tells the user what to do.
void CheckBeforeRun(const TRunPlan& plan);

// The IDE's name in messages: the IDE list's text without its "(Delphi, C++)".
std::string IdeName(const std::string& compilerTitle);
