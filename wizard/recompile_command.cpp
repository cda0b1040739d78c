/*
 * Reads the argument vector into a TRecompileCommand and then acts on it through a host.
 * ReadRecompileCommand takes the target options out first and hands the remaining words to
 * ReadProgramOptions; ActionOf and CommandError then judge the combination. An error found on the
 * way is collected as text and turns the action into UsageError, so the caller gets a command back
 * in place of an ETargetOptionError. RunRecompileCommand picks the unattended function for the
 * action, or has the host show the text.
 */
#include "wizard/recompile_command.h"

#include "engine/journal_recovery.h"
#include "util/program_options.h"
#include "wizard/unattended_run.h"
#include "wizard/version_text.h"

#include <algorithm>
#include <string_view>

namespace {

using TAction = TRecompileCommand::TAction;

const char* const NoLanguage = "no LANGUAGE: name a folder under \"Res\", e.g. English";

bool Given(const TProgramOptions& options, std::string_view option) {
    return std::ranges::find(options.ProgramOptions, option) != options.ProgramOptions.end();
}

// What the command line asks for besides a run, once it reads as a whole.
TAction ActionOf(const TProgramOptions& options, std::string& error) {
    const bool check = Given(options, CheckOption);
    const bool discard = Given(options, DiscardJournalOption);
    // The clash of the two is tested first, so "--check --discard-journal --force" reports that
    // pair, while "--check --force" reports the stray --force.
    if (check && discard)
        error = std::string(CheckOption) + " and " + DiscardJournalOption + " do not go together";
    else if (Given(options, ForceOption) && !discard)
        error = std::string(ForceOption) + " goes only with " + DiscardJournalOption;
    // An action comes back even beside an error: "--force" alone yields Run, which the caller
    // replaces with UsageError.
    return check ? TAction::Check : discard ? TAction::DiscardJournal : TAction::Run;
}

// What is wrong with a run, a check or a discard as the command line gives it;
// empty when nothing is.
std::string CommandError(const TRecompileCommand& command, const TProgramOptions& options) {
    // Only an absent operand is an error; those after the first are not looked at, so "English
    // German" runs in English.
    if (command.Action == TAction::Run)
        return options.Operands.empty() ? NoLanguage : "";
    const std::string own = command.Action == TAction::Check ? CheckOption : DiscardJournalOption;
    // They work on the saved IDE and platform, or on none: targets or a
    // language would be ignored.
    if (command.Targets.Given())
        return own + " takes no --all, --ide or --platform";
    if (!options.Operands.empty())
        return own + " takes no LANGUAGE";
    return {};
}

} // namespace

const char* const RecompileOptionsHelp =
    "      --check    compile and change nothing: check that the IDE will load\n"
    "                 the library's packages as they are installed for the\n"
    "                 saved IDE and platform\n"
    "      --discard-journal [--force]\n"
    "                 discard the journal of a stopped run that the start\n"
    "                 refused to roll back (damaged, a backup missing, or an\n"
    "                 item changed since), keeping the IDE as it is now, say\n"
    "                 what that leaves, and exit; one that the start would\n"
    "                 roll back is discarded only with --force\n"
    "      --quiet    started without a console and without redirected output\n"
    "                 (a shortcut, a scheduled task), show no box at the end;\n"
    "                 the exit status and recompile.log tell how the run ended\n";

std::string UsageLines(const std::string& programName) {
    return "Usage: " + programName + " [OPTION]... LANGUAGE\n" + "  or:  " + programName +
           " --check\n";
}

std::string UsageErrorText(const TRecompileCommand& command) {
    return command.UsageError + "\nTry '" + command.ProgramName + " --help' for more information.";
}

TRecompileCommand ReadRecompileCommand(std::vector<char*> arguments, const char* defaultName) {
    TRecompileCommand command;
    // Taken before the target options leave the vector: "recompile --all" holds two words, so it
    // goes on to be judged as a run with no language, not as a bare start.
    const bool none = arguments.size() < 2;
    // Read from the words themselves: the reader of options stops at the
    // first error, help or version, and a scheduled task must not get a
    // box for those either.
    const auto end = std::ranges::find(arguments, std::string_view("--"));
    // The program's own name is skipped, except when there may be no element to step over. Words
    // from "--" on do not count.
    command.Quiet = std::ranges::find(arguments.begin() + (none ? 0 : 1), end,
                                      std::string_view(QuietOption)) != end;
    // A target option's error comes first: its word stays where it stood, and
    // would read as an unknown option.
    std::string error;
    try {
        // The vector is this function's own copy, so taking words out of it does not touch the
        // caller's.
        command.Targets = TakeTargetOptions(arguments);
    } catch (const ETargetOptionError& targetError) {
        error = targetError.Message();
    }
    // Runs even after a target error, because the usage text needs ProgramName.
    const TProgramOptions options =
        ReadProgramOptions(static_cast<int>(arguments.size()), arguments.data(), defaultName,
                           {CheckOption, DiscardJournalOption, ForceOption, QuietOption});
    command.ProgramName = options.ProgramName;
    command.Force = Given(options, ForceOption);
    // Action keeps its default, Window; the text is set for RunRecompileCommand, which treats
    // Window as a usage error.
    if (none) {
        command.UsageError = NoLanguage;
        return command;
    }
    // A target error outranks the rest: "--help --ide" ends as a usage error because --ide has no
    // value.
    if (error.empty()) {
        switch (options.Request) {
        case TProgramOptions::TRequest::Help:
            command.Action = TAction::Help;
            return command;
        case TProgramOptions::TRequest::Version:
            command.Action = TAction::Version;
            return command;
        case TProgramOptions::TRequest::UnknownOption:
            error = "unrecognized option '" + options.UnknownOption + "'";
            break;
        case TProgramOptions::TRequest::Run:
            command.Action = ActionOf(options, error);
            if (error.empty())
                error = CommandError(command, options);
            break;
        }
    }
    if (!error.empty()) {
        command.Action = TAction::UsageError;
        command.UsageError = error;
    } else if (command.Action == TAction::Run) {
        // CommandError has refused a run without operands, so front() has an element to return.
        command.Language = options.Operands.front();
    }
    return command;
}

int RunRecompileCommand(const TRecompileCommand& command, TUnattendedHost& host, int usageStatus,
                        const std::string& help) {
    switch (command.Action) {
    case TAction::Check:
        return RunCheckProgram(host);
    case TAction::DiscardJournal:
        return RunDiscardJournal(host, command.Force);
    case TAction::Run:
        return RunUnattendedProgram(command.Language, host, usageStatus, command.Targets);
    case TAction::Help:
        host.ShowMessage(help);
        return ExitAllCompiled;
    case TAction::Version:
        host.ShowMessage("recompile " + GetVersionText());
        return ExitAllCompiled;
    case TAction::Window:
    case TAction::UsageError:
        break;
    }
    host.ShowEndingError(UsageErrorText(command));
    return usageStatus;
}
