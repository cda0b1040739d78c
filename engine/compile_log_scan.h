#pragma once

#include "engine/recompile_host.h"

#include <string>

// Reports the compiler's messages in workDir + "log.txt" to the message pane
// and deletes the file. A line holding "Error:" or "Fatal:" (letter case
// counting) is shown as prefix + " error: " + line and ends the scan; one
// holding "Warning:" or "Hint:" is shown as prefix + " hint: " + line. True
// when no error line was found. Raises EFileError when "log.txt" cannot be read.
bool ScanCompileLog(const std::string& workDir, const std::string& prefix, RecompileHost& host);
