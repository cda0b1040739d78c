#include "resconv/command_line.h"

#include "util/console_streams.h"
#include "util/wide.h"

// The command line in Unicode: any letter of a language or file name arrives.
int wmain(int argc, wchar_t** argv) {
    RouteStandardStreams(TRedirectedText::Utf8);
    TUtf8Arguments arguments(argc, argv);
    return ConvertResources(arguments.Count(), arguments.Values());
}

// The product's command line: arguments after the language are ignored.
TConverterCall ReadConverterCall(int argc, char** argv) {
    TConverterCall call;
    call.UsageLine = "Usage: resconv.exe codepages.txt";
    if (argc > 1)
        call.TableFile = argv[1];
    if (argc > 2)
        call.Language = argv[2];
    return call;
}
