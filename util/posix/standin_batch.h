#pragma once

// A stand-in for the Windows command interpreter on POSIX, just enough for the
// batch files this system writes: each command line is echoed after a prompt
// as the interpreter does, "cd /d folder" changes the batch's folder, and a
// program named by its path runs with its arguments split the Windows way.
// A line it cannot run is reported in the captured output and ends the batch
// with a failing status.

#include "util/exec.h"
#include "util/posix/spawn.h"

#include <functional>
#include <string>

TExecOutcome RunStandInBatch(const std::string& batchFile, const StandardStreams& streams,
                             const std::function<bool()>& stopRequested);
