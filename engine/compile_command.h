#pragma once

#include "engine/recompile_request.h"

#include <string>

// The IDE's command-line compiler for the request's platform: RootDir +
// "\Bin\dcc32.exe", "\Bin\dcc64.exe" or "\Bin\dccosx.exe". Raises Exception
// for a platform index outside 0 to 2.
std::string CompilerPath(const RecompileRequest& request);

// The two lines of "run.bat" that build the package source `file` (relative
// to WorkDir): a "cd /d" into its folder, CR LF, and the compiler call with
// its options. No line end follows the compiler call.
std::string CompileCommandText(const RecompileRequest& request, const std::string& file);
