#pragma once

// Child processes on POSIX: the program a command line names, started in a
// process group of its own, and awaited with the stop request in view.

#include "util/exec.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// Descriptors that take the place of the child's standard input, output and
// error; -1 keeps the runner's own.
struct StandardStreams {
    int Input = -1;
    int Output = -1;
    int Error = -1;
};

// The path taken in the folder: a relative one joined to it, an absolute one
// (POSIX, or Windows-form with or without a drive) as it is.
std::string InFolder(const std::string& folder, const std::string& path);

// The native path of the program a command line names, or "" when there is no
// such executable file. A Windows-form path is resolved by NativePath, taken
// in `folder` when relative (the current folder when `folder` is empty); a
// bare name is looked for in `folder`, then, with `searchPath`, along PATH.
// A name ending in ".exe" that does not exist is tried without it as well,
// so that native stand-ins of Windows programs run under either name.
std::string FindProgram(const std::string& name, const std::string& folder, bool searchPath);

// Starts the program with the arguments (the first is its name) in a new
// process group, in `folder` unless that is empty. -1 when it cannot start,
// with errno saying why.
pid_t SpawnChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& folder, const StandardStreams& streams);

// Polls every 10 ms until the child ends or `stopRequested` turns true. A stop
// sends SIGTERM to the child's group and waits for the child; when the group
// cannot be signalled the child is left running and the outcome says so.
TExecOutcome AwaitChild(pid_t child, const std::function<bool()>& stopRequested);
