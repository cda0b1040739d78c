#include "util/console_streams.h"

#include <iostream>

// The terminal and the files take the UTF-8 as it is.
void RouteStandardStreams(TRedirectedText) {}

std::string ConsoleOutputText(std::string_view bytes) {
    return std::string(bytes);
}

void WriteStandardLine(TStandardStream stream, std::string_view line) {
    std::ostream& out = stream == TStandardStream::Output ? std::cout : std::cerr;
    out << line << std::endl;
}

bool ConnectStandardStreams() {
    return true;
}
