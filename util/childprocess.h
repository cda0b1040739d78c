#pragma once

// Runs one command line as a child process in a console of its own and waits
// for it: the platform's half of the process runner's worker.

#include "util/exec.h"

#include <functional>
#include <string>

// Opens the redirection files (none started when one fails), starts the
// command line and polls every 10 ms until it ends or `stopRequested` turns
// true. A stop asks the process to close (on Windows WM_CLOSE to the console
// window titled `consoleTitle`, on POSIX SIGTERM to its process group) and
// waits for it; a process that cannot be reached is left running.
TExecOutcome RunChildProcess(const TExecSettings& settings, const std::string& consoleTitle,
                             const std::function<bool()>& stopRequested);
