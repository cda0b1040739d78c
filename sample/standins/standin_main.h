#pragma once

// Each stand-in program's own start, called by the entry point of its build
// with the command line in UTF-8: wmain's wide one on Windows, main's on
// POSIX. Their output goes out in the OEM code page on Windows, as the
// console programs they stand in for write it.
int StandInMain(int argc, char** argv);
