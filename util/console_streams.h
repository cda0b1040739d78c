#pragma once

#include <string>
#include <string_view>

// Text for people on standard output and error is UTF-8 inside. On Windows a
// console shows it through its wide output, and output into a file or pipe
// gets the bytes in the chosen encoding, each line end CR LF as the C runtime
// writes it. The native build writes the UTF-8 as it is.

enum class TRedirectedText {
    Utf8,        // this system's own programs
    OemCodePage, // as Windows' console programs write, the IDE's compilers among them
};

// Sends std::cout and std::cerr that way until the program ends.
void RouteStandardStreams(TRedirectedText redirected);

// What a console program wrote into a file, as UTF-8: Windows' console
// programs write in the OEM code page (so an error line naming "Jürgen" reads
// right only once converted); POSIX programs write UTF-8.
std::string ConsoleOutputText(std::string_view bytes);

enum class TStandardStream { Output, Error };

// Writes the line and a line end at once, so that a script reading the
// stream sees each line as it comes. A stream that has no handle writes to the
// other one.
void WriteStandardLine(TStandardStream stream, std::string_view line);

// Whether the program has a standard output or standard error to write to.
// A Windows window program has none of its own: it takes a file or pipe that
// the starting process handed over, or else attaches to that process's
// console. False when there is neither (started from a shortcut, a scheduled
// task). Always true on POSIX.
bool ConnectStandardStreams();
