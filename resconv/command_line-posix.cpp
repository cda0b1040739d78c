/*
 * Supplies the POSIX entry point and turns the arguments into a TConverterCall. ReadProgramOptions
 * sorts them into a request and operands; a run only fills in the call, while help, the version
 * and an unknown option are answered here by printing. Answered tells the caller which of the two
 * happened.
 */
#include "resconv/command_line.h"

#include "build_version.h"
#include "util/program_options.h"

#include <iostream>

namespace {

// The text repeats facts kept elsewhere, such as the fallback 1252 in codepage-posix.cpp, so a
// change there needs one here.
void ShowHelp(const std::string& name) {
    std::cout
        << "Usage: " << name << " [OPTION]... codepages.txt [LANGUAGE]\n"
        << "Converts every language resource source (*.tbc) below the current folder\n"
           "into an XML resource file in UTF-8 beside it (name.tbc gives name.xml).\n"
           "The table file holds lines Name=Number: the Windows code page of each\n"
           "language, found by the name of the folder that holds a source (letter case\n"
           "ignored). Sources directly in the current folder take the code page of\n"
           "LANGUAGE. A source that begins with a UTF-8 byte-order mark is copied as\n"
           "UTF-8. An old XML file is replaced only by a complete new one: a source with\n"
           "a line that cannot be converted (a code page the system lacks, a control\n"
           "character XML cannot hold) leaves it as it was. The table file and the\n"
           "sources must be regular files. Further arguments (not options) are ignored.\n"
           "Without a table file only the usage line is shown; with one that does not\n"
           "exist, the usage line and exit status 1.\n"
           "\n"
        << StandardOptionsHelp
        << "\n"
           "Environment:\n"
           "  RESCONV_DEFAULT_CODEPAGE  the code page of a language missing from the table\n"
           "                            (a number; 1252 when unset or empty)\n"
           "\n"
           "Exit status:\n"
           "  0  the sources were converted, or help, the version or the usage line was shown\n"
           "  1  an error ended the run (its kind and message are on standard error), or\n"
           "     the table file does not exist\n"
           "  2  the run ended, but a source or a folder had an error: each is on standard\n"
           "     error too, and such a source's old XML file was left as it was\n";
}

} // namespace

int main(int argc, char** argv) {
    return ConvertResources(argc, argv);
}

TConverterCall ReadConverterCall(int argc, char** argv) {
    const TProgramOptions options = ReadProgramOptions(argc, argv, "resconv");
    TConverterCall call;
    // Set before the switch, because the unknown option branch prints it.
    call.UsageLine = "Usage: " + options.ProgramName + " codepages.txt";
    // An unknown option counts as answered too, so Answered does not mean success.
    call.Answered = options.Request != TProgramOptions::TRequest::Run;
    switch (options.Request) {
    case TProgramOptions::TRequest::Run:
        // Without operands TableFile stays empty as an optional, which differs from an argument
        // that is an empty string.
        if (!options.Operands.empty())
            call.TableFile = options.Operands[0];
        // With the operands "codepages.txt German extra", Language becomes "German" and "extra" is
        // never looked at.
        if (options.Operands.size() > 1)
            call.Language = options.Operands[1];
        break;
    case TProgramOptions::TRequest::Help:
        ShowHelp(options.ProgramName);
        break;
    case TProgramOptions::TRequest::Version:
        // The macro must expand to a string literal, as it is joined to its neighbours at compile
        // time.
        std::cout << "resconv " VR_RELEASE_TEXT "\n";
        break;
    case TProgramOptions::TRequest::UnknownOption:
        // The complaint goes to standard error and the usage line to standard output, so
        // redirecting one leaves the other visible.
        std::cerr << UnknownOptionText(options);
        std::cout << call.UsageLine << '\n';
        break;
    }
    return call;
}
