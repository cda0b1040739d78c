/*
 * Writes lines to std::cout or std::cerr and flushes each one through std::endl.
 */
#include "util/console.h"

#include <iostream>

void WriteStandardLine(TStandardStream stream, std::string_view line) {
    std::ostream& out = stream == TStandardStream::Output ? std::cout : std::cerr;
    out << line << std::endl;
}

bool ConnectStandardStreams() {
    return true;
}
