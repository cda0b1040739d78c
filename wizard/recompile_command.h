#pragma once

// The recompile program's command line, read the same way in both builds:
// options anywhere before "--", which ends them, and the language the first
// other argument ("recompile English --check" is "recompile --check English",
// "recompile -- English" runs in English). A bad command line is a usage
// error and never a language.

#include "wizard/target_options.h"
#include "wizard/unattended_run.h"

#include <string>
#include <vector>

struct TRecompileCommand {
    enum class TAction { Window, Run, Check, DiscardJournal, Help, Version, UsageError };
    // Window: no argument at all; where there is no window, a usage error.
    TAction Action = TAction::Window;
    std::string Language;   // Run: the argument that names it
    TTargetOptions Targets; // Run
    // "--quiet": started without a console, show no box (also after a usage error).
    bool Quiet = false;
    // DiscardJournal: "--force", also a journal that the start would roll back.
    bool Force = false;
    std::string UsageError;  // UsageError and Window: what is wrong
    std::string ProgramName; // for the help's and the usage error's texts
};

// The option that keeps a start without a console from showing a box.
inline constexpr const char* QuietOption = "--quiet";

// Reads arguments (argv's form, the program first; the name it was started by
// names it, else defaultName).
TRecompileCommand ReadRecompileCommand(std::vector<char*> arguments, const char* defaultName);

// A usage error's text: what is wrong, then where the help is.
std::string UsageErrorText(const TRecompileCommand& command);

// The help's first lines: how the program is called.
std::string UsageLines(const std::string& programName);

// The help's lines on the program's own options besides the standard ones and
// the targets' (TargetOptionsHelp).
extern const char* const RecompileOptionsHelp;

// What the two programs do alike: a check, a discard of the journal and a
// run are the unattended program's (a language that is not there: usageStatus);
// the help (help's text) and the version go to the host as a plain box; a
// usage error, and a start without arguments, to the host as the error that
// ends the program, with usageStatus. Returns the exit status.
int RunRecompileCommand(const TRecompileCommand& command, TUnattendedHost& host, int usageStatus,
                        const std::string& help);
