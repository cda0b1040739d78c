/*
 * Sorts the words of a command line into operands, the program's own options and at most one
 * deciding request. ReadProgramOptions walks the words once and stops at the first standard or
 * unknown option, so its result holds just what stood before that word. UnknownOptionText then
 * turns such a result into the error text.
 */
#include "util/program_options.h"

#include <algorithm>
#include <string_view>

namespace {

using TRequest = TProgramOptions::TRequest;

std::string InvokedName(const char* argv0, const char* defaultName) {
    // A null argv0 reads as empty text. "/usr/bin/tool" gives "tool", while an empty name or one
    // ending in '/' leaves nothing and takes defaultName.
    const std::string_view path = argv0 ? argv0 : "";
    const std::string_view name = path.substr(path.rfind('/') + 1); // npos + 1 is 0
    return std::string(name.empty() ? defaultName : name);
}

TRequest OptionRequest(std::string_view option) {
    if (option == "-h" || option == "--help")
        return TRequest::Help;
    if (option == "--version")
        return TRequest::Version;
    return TRequest::UnknownOption;
}

} // namespace

const char* const StandardOptionsHelp = "Options:\n"
                                        "  -h, --help     show this help and exit\n"
                                        "      --version  show the version and exit\n"
                                        "  --             end of options: an argument after it\n"
                                        "                 may begin with \"-\"\n";

TProgramOptions ReadProgramOptions(int argc, const char* const* argv, const char* defaultName,
                                   const std::vector<std::string>& programOptions) {
    TProgramOptions options;
    options.ProgramName = InvokedName(argc > 0 ? argv[0] : nullptr, defaultName);
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // An empty word has no leading '-', so it counts as an operand too.
        if (optionsEnded || word == "-" || !word.starts_with('-')) {
            options.Operands.emplace_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (std::ranges::find(programOptions, word) != programOptions.end()) {
            // Looked up before the standard options, so a program's own spelling wins over them;
            // repeats are kept.
            options.ProgramOptions.emplace_back(word);
        } else {
            // Help, Version and UnknownOption all end the reading here.
            options.Request = OptionRequest(word);
            if (options.Request == TRequest::UnknownOption)
                options.UnknownOption = word;
            return options;
        }
    }
    return options;
}

std::string UnknownOptionText(const TProgramOptions& options) {
    return options.ProgramName + ": unrecognized option '" + options.UnknownOption + "'\nTry '" +
           options.ProgramName + " --help' for more information.\n";
}
