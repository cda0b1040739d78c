#pragma once

#include "util/exec.h"

#include <string>

// Writes the command text byte for byte into workDir + "run.bat", runs it
// hidden with its standard output in workDir + "log.txt", deletes it and
// appends the captured output to the run log (both the command text and the
// output are logged). Returns how the batch file ended. Raises EFileError when
// the batch file cannot be written or "log.txt" cannot be read.
TExecOutcome RunBatch(const std::string& workDir, const std::string& commandText);
