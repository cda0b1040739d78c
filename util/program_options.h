#pragma once

// The command line of a native console program, read by GNU conventions:
// "-h" or "--help" and "--version" may stand anywhere before "--", which ends
// the options; "-" alone is an operand; any other word that begins with "-"
// is an unknown option, unless it is one of the program's own. The first
// standard or unknown option decides what the call asks for.

#include <string>
#include <vector>

struct TProgramOptions {
    enum class TRequest { Run, Help, Version, UnknownOption };
    TRequest Request = TRequest::Run;
    std::vector<std::string> Operands; // in their order
    std::string UnknownOption;         // as given, when Request is UnknownOption
    // The program's own options given before the option that decided, in their order.
    std::vector<std::string> ProgramOptions;
    std::string ProgramName; // the file name the program was invoked by
};

// `defaultName` stands in when argv[0] is missing or empty; `programOptions`
// are the options of the program's own besides the standard ones.
TProgramOptions ReadProgramOptions(int argc, const char* const* argv, const char* defaultName,
                                   const std::vector<std::string>& programOptions = {});

// The options part of a help text, the same for every program.
extern const char* const StandardOptionsHelp;

// The two lines that answer an unknown option: what was wrong and where help is.
std::string UnknownOptionText(const TProgramOptions& options);
