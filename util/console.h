#pragma once

// The program's standard output and standard error as a program without a
// window writes to them: whole lines of UTF-8 text, each written at once, so
// that a script reading them sees each line as it comes.

#include <string_view>

enum class TStandardStream { Output, Error };

// Writes the line and a line end. On Windows a console gets the text as its
// characters, a file or pipe the UTF-8 bytes and CR LF; a stream that has no
// handle writes to the other one.
void WriteStandardLine(TStandardStream stream, std::string_view line);

// Whether the program has a standard output or standard error to write to.
// A Windows window program has none of its own: it takes a file or pipe that
// the starting process handed over, or else attaches to that process's
// console. False when there is neither (started from a shortcut, a scheduled
// task). Always true on POSIX.
bool ConnectStandardStreams();
