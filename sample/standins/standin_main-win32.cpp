/*
 * Sets up the standard streams, then gives StandInMain the wide arguments as UTF-8.
 */
#include "sample/standins/standin_main.h"

#include "util/console_streams.h"
#include "util/wide.h"

int wmain(int argc, wchar_t** argv) {
    RouteStandardStreams(TRedirectedText::OemCodePage);
    TUtf8Arguments arguments(argc, argv);
    return StandInMain(arguments.Count(), arguments.Values());
}
