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
