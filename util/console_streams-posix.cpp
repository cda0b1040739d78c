#include "util/console_streams.h"

// The terminal and the files take the UTF-8 as it is.
void RouteStandardStreams(TRedirectedText) {}

std::string ConsoleOutputText(std::string_view bytes) {
    return std::string(bytes);
}
