#include "resconv/command_line.h"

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
