#pragma once

#include <string>

// The folder of the running program file, ending in a backslash; every
// relative path of a run starts there. On POSIX it is the native folder with
// a backslash appended, as the file-system layer takes Windows-form paths.
// Raises EOSError when the system does not tell the program's path.
std::string WorkDir();
