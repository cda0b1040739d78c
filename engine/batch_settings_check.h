#pragma once

#include "engine/recompile_request.h"

// The texts that a run writes into "run.bat" come from outside the program
// (the registry, the folder boxes, the program's own folder). A double quote,
// a percent sign or a control character (line breaks included) in one of them
// would change what the batch file does, so such a value ends the run, before
// anything is touched, with an Exception that names the setting.
void CheckBatchSettings(const RecompileRequest& request);
