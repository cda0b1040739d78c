// The native build's front end: the unattended mode on a console. The wizard
// window is the Windows build's; this program runs a recompile with the
// settings saved in the registry file store and prints what the window shows.

#include "engine/run_journal.h"
#include "util/program_options.h"
#include "wizard/console_host.h"
#include "wizard/unattended_run.h"
#include "wizard/version_text.h"

#include <algorithm>
#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

namespace {

// Differs from the statuses 0, 1 and 2 of a run, so a script can tell a wrong call from a run that
// failed. The help text states the number as well, and the two must agree.
const int ExitUsage = 64;

// What the program does, for the usage and the help.
void ShowSynopsis(std::ostream& out, const std::string& name) {
    // The caller chooses the stream: the help was asked for and goes to standard output, while the
    // usage answers a mistake and goes to standard error.
    out << "Usage: " << name << " [OPTION]... LANGUAGE\n"
        << "  or:  " << name << " --check\n"
        << "Rebuilds the library's packages unattended with the settings saved by the\n"
           "wizard window, in the language LANGUAGE (a folder under \"Res\", letter case\n"
           "ignored; without such a folder nothing runs), and registers the design-time\n"
           "packages with the IDE. The program must lie in the library's installation\n"
           "folder. The message pane's lines go to standard output, message boxes as\n"
           "text, and an error that ends the run to standard error. Further arguments\n"
           "(not options) are ignored.\n"
           "\n"
           "With --check it compiles and changes nothing: it checks that the IDE will\n"
           "load the library's packages as they are installed for the saved IDE and\n"
           "platform, prints a line for each problem and what to do, and exits with 0\n"
           "when all will load, else 2.\n"
           "\n"
           "With --all, --ide or --platform it runs one target (an IDE on a platform)\n"
           "after another, each with its own saved choices where it has them, and ends\n"
           "with a summary line per target.\n"
           "\n"
           "The wizard window itself belongs to the Windows build: run recompile.exe on\n"
           "Windows, or on Linux under Wine: wine recompile.exe\n";
}

void ShowUsage(const std::string& name) {
    ShowSynopsis(std::cerr, name);
    std::cerr << "\nTry '" << name << " --help' for more information.\n";
}

void ShowHelp(const std::string& name) {
    ShowSynopsis(std::cout, name);
    // The shared option texts are set between this program's own ones. The statuses, folders and
    // variables listed here are plain text, so a change in the code that uses them has to be
    // repeated here.
    std::cout << "\n"
              << StandardOptionsHelp
              << "      --discard-journal [--force]\n"
                 "                 discard the journal of a stopped run that the start\n"
                 "                 refused to roll back (damaged, a backup missing, or an\n"
                 "                 item changed since), keeping the IDE as it is now, say\n"
                 "                 what that leaves, and exit; one that the start would\n"
                 "                 roll back is discarded only with --force\n"
              << TargetOptionsHelp
              << "\n"
                 "Environment:\n"
                 "  VR_REGISTRY_DIR   the folder of the registry files HKEY_LOCAL_MACHINE.reg\n"
                 "                    (each IDE's \"RootDir\") and HKEY_CURRENT_USER.reg (the\n"
                 "                    saved settings, the IDE's \"Known Packages\")\n"
                 "  XDG_CONFIG_HOME   without VR_REGISTRY_DIR the registry files lie in\n"
                 "                    $XDG_CONFIG_HOME/vantrel-fmx/registry, by default in\n"
                 "                    ~/.config/vantrel-fmx/registry\n"
                 "  VR_SYSTEM_FOLDER  the folder that stands for the Windows system folder,\n"
                 "                    which receives the runtime packages (default\n"
                 "                    /windows/system32); when it is missing they are not\n"
                 "                    delivered\n"
                 "  VR_WINDOWS_FOLDER the folder that stands for the Windows folder in the\n"
                 "                    load check (default /windows)\n"
                 "  VR_IDE_PATH       the PATH the IDE inherits, for the load check: folders\n"
                 "                    separated by ';' (default: none)\n"
                 "\n"
                 "Files, in the library's installation folder:\n"
                 "  recompile.log     the run log, written anew by every run\n"
                 "  recompile.lock    locked by the run under way: one run at a time\n"
                 "  recompile.journal the IDE's state before a run under way or stopped,\n"
                 "                    rolled back at the next start; the backups lie\n"
                 "                    beside the files it replaced\n"
                 "  Res/LANGUAGE/     the language's resources\n"
                 "  LibD18 to LibD29, LibD37\n"
                 "                    the library folder of each IDE version, made by the run\n"
                 "\n"
                 "Exit status:\n"
                 "  0   the run ended and every chosen package compiled (of every\n"
                 "      target), or the journal was discarded\n"
                 "  1   an error ended the run, another run was under way, or a folder\n"
                 "      that the saved choices need was not given\n"
                 "  2   the run ended, but at least one package did not compile, was not\n"
                 "      delivered or will not load (or a target failed and was rolled\n"
                 "      back); with --check: a package will not load, or none is installed\n"
                 "  64  no LANGUAGE, a LANGUAGE with no folder under \"Res\", or an\n"
                 "      unknown option\n";
}

// Returns the status as well as printing, so that a caller can report and leave in one statement:
// main returns it as it is, and ReadLanguage as the number in its variant.
int UsageError(const std::string& message) {
    std::cerr << "recompile: " << message << "\nTry 'recompile --help' for more information.\n";
    return ExitUsage;
}

// The language to run with, or the exit status when the command line was
// answered without a run.
std::variant<std::string, int> ReadLanguage(int argc, char** argv, const TTargetOptions& targets) {
    // Both options named here come back in ProgramOption and are dealt with before Request is
    // looked at, so with one of them the help, version and unknown option cases below are not
    // reached. The type of the returned value tells main what to do: a number ends the program, a
    // string is the language to run with.
    const TProgramOptions options =
        ReadProgramOptions(argc, argv, "recompile", {DiscardJournalOption, CheckOption});
    // They work on the saved IDE and platform, or on none: targets would be ignored.
    if (!options.ProgramOption.empty() && targets.Given())
        return UsageError(options.ProgramOption + " takes no --all, --ide or --platform");
    if (options.ProgramOption == CheckOption) {
        TConsoleHost host;
        return RunCheckProgram(host);
    }
    // Only the discard is left here, as the check has returned above and no other program option
    // was passed to ReadProgramOptions.
    if (!options.ProgramOption.empty()) {
        TConsoleHost host;
        // The force option is looked for anywhere after the program's name, so it may stand before
        // or after the discard option. In "recompile --discard-journal --force" it is found at
        // index 2, which is not the end at 3, and the argument is true.
        return RunDiscardJournal(
            host,
            std::ranges::find(argv + 1, argv + argc, std::string_view(ForceOption)) != argv + argc);
    }
    // Every request but Run is answered here with a status. Help and version end with 0, an
    // unknown option with 64.
    switch (options.Request) {
    case TProgramOptions::TRequest::Help:
        ShowHelp(options.ProgramName);
        return 0;
    case TProgramOptions::TRequest::Version:
        std::cout << "recompile " << GetVersionText() << '\n';
        return 0;
    case TProgramOptions::TRequest::UnknownOption:
        std::cerr << UnknownOptionText(options);
        return ExitUsage;
    case TProgramOptions::TRequest::Run:
        break;
    }
    // A call without a language gets the synopsis on standard error, not the full help, and counts
    // as a wrong call.
    if (options.Operands.empty()) {
        ShowUsage(options.ProgramName);
        return ExitUsage;
    }
    // Further operands are dropped, as the help says. Whether the language has a folder is not
    // tested here.
    return options.Operands[0];
}

} // namespace

int main(int argc, char** argv) {
    // A copy of the pointers, so that the target options can be taken out while argv stays as it
    // was. It holds exactly argc entries, without the null pointer that ends argv, so readers must
    // go by the count.
    std::vector<char*> arguments(argv, argv + argc);
    TTargetOptions targets;
    try {
        // Comes before the other options are read, because ReadLanguage needs to know whether
        // targets were given in order to refuse them beside a check or a discard.
        targets = TakeTargetOptions(arguments);
    } catch (const ETargetOptionError& error) {
        return UsageError(error.Message());
    }
    // The count comes from the vector and not from argc, which would be too large once target
    // options have been removed.
    const std::variant<std::string, int> language =
        ReadLanguage(static_cast<int>(arguments.size()), arguments.data(), targets);
    // The pointer is null when the variant holds a language, and only then does the run below
    // start.
    if (const int* status = std::get_if<int>(&language))
        return *status;
    TConsoleHost host;
    // ExitUsage is passed along because the help promises 64 for a language without a folder under
    // "Res", which is found out only after this call.
    return RunUnattendedProgram(std::get<std::string>(language), host, ExitUsage, targets);
}
