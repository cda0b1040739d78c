#pragma once

// What the converter's command line asks for. The Windows build takes the
// table file and the language as they stand; the native build also answers
// the usual options of a Linux program (help, version).

#include <optional>
#include <string>

struct TConverterCall {
    bool Answered = false; // help, the version or a usage error was shown: nothing to convert
    std::optional<std::string> TableFile; // none when no argument names one
    std::string Language;                 // empty when none was given
    std::string UsageLine;
};

TConverterCall ReadConverterCall(int argc, char** argv);

// The converter with its arguments in UTF-8. Each build's entry point hands
// the command line over: wmain's wide one on Windows, main's on POSIX.
int ConvertResources(int argc, char** argv);
