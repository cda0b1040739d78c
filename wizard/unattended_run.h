#pragma once

#include "engine/journal_recovery.h"
#include "engine/recompile_run.h"
#include "util/errors.h"
#include "wizard/ide_catalogue.h"
#include "wizard/target_options.h"
#include "wizard/wizard_presenter.h"

#include <string>
#include <vector>

// Exit statuses of the program. A calling script must be able to tell a run
// in which a package failed to compile from one in which all went well.
enum TExitStatus {
    ExitAllCompiled = 0,
    ExitRunFailed = 1,      // an error ended the run
    ExitSomeNotCompiled = 2 // the run ended; a package did not compile or was not
                            // delivered, or none was compiled
};

// The language an unattended run was given names no language folder. A run
// without one would build the packages with whatever resources an earlier
// run left.
class EUnknownLanguage : public Exception {
  public:
    using Exception::Exception;
};

// The language of an unattended run: the folder among languages (those under
// "Res") that the argument names, letter case ignored as Windows ignores it
// in names (SameFolderName), as the folder spells it. Raises
// EUnknownLanguage naming the argument, resFolder and the languages there
// when there is none.
std::string FindLanguage(const std::vector<std::string>& languages, const std::string& resFolder,
                         const std::string& argument);

// The exit status of a run that came to the outcome: 0 when it completed, 2
// when a package did not compile or was not delivered or none was compiled,
// 1 when an error or an empty folder box ended it, or another run held the
// installation or the IDE.
TExitStatus ExitStatusOf(const TRunOutcome& outcome);
// Of a run over several targets: 0 when every target completed, 1 when
// another run held the installation or the IDE of a target, else 2.
TExitStatus ExitStatusOf(const TTargetsOutcome& outcome);

// The targets that the options choose, on the restored choices: "--all" every
// installed IDE, "--ide" those of the compiler numbers, else the saved IDE;
// "--platform" those platforms, else both with "--all" and the saved one
// otherwise. Raises an Exception naming a number that no IDE of the table has.
TTargetChoice TargetChoiceOf(const TTargetOptions& options, const TWizardChoices& choices);

// How an unattended run ends on its host, after its lines: an empty folder
// box's request in the error box, the error that ended the run as the run's
// error (ShowRunError). Returns the exit status, from the outcome alone
// (ExitStatusOf).
TExitStatus ShowUnattendedEnding(const TRunOutcome& outcome, TWizardHost& host);

// The unattended mode on created choices, without a window: restores the
// saved settings, selects the language (one of the choices', see
// FindLanguage) and runs the recompile once (run) on the saved IDE and
// platform, or with target options the targets they choose (RunTargets with
// targetRun), after checking that each IDE named by "--ide" is installed
// and has package sources (an Exception naming it otherwise, before anything
// changes). The run's events go to the host's pane, its ending as
// ShowUnattendedEnding says. Nothing is saved. Returns the run's exit status;
// the store's error when saved settings cannot be read, and an Exception for
// choices that give no run, pass out before any run.
TExitStatus RunUnattended(TWizardChoices& choices, const std::string& language, TWizardHost& host,
                          const TTargetOptions& targets = {},
                          const TRecompileRunner& run = RunRecompile,
                          const TTargetRunner& targetRun = RunRecompileTarget);

// Where the unattended program reports: a window's calls without a window,
// and the error that ends the program.
class TUnattendedHost : public TWizardHost {
  public:
    virtual void ShowEndingError(const std::string& text) = 0;
};

// The unattended program in the installation folder it lies in: the
// language argument checked before anything changes, a stopped run's journal
// rolled back (its line to the host), then RunUnattended with the saved
// settings.
// Returns the exit status: unknownLanguageStatus for a language that is not
// there, ExitRunFailed after any other error, which goes to the host.
int RunUnattendedProgram(const std::string& argument, TUnattendedHost& host,
                         int unknownLanguageStatus, const TTargetOptions& targets = {});

// What a stopped run's journal may name: what a run changes for any IDE of
// the table on any platform, as the machine's settings say now.
TJournalScope JournalScopeOf(const TMachineFacts& facts);

// The option DiscardJournalOption in the installation folder the program lies
// in: discards the journal there (DiscardJournal; `force`: ForceOption was
// given too) and tells the host what it discarded. Returns 0, or
// ExitRunFailed after an error, which goes to the host.
int RunDiscardJournal(TUnattendedHost& host, bool force);

// "--check": the library's installed packages for the saved IDE and platform
// checked as a run checks what it delivered (CheckInstalledPackages), with
// nothing compiled or changed; a stopped run's journal is left alone. Checks
// the one saved IDE and platform, never a run over several. Returns 0 when
// all will load, 2 when one will not or none is installed, 1 after an error,
// which goes to the host.
int RunCheckProgram(TUnattendedHost& host);

// The argument that asks for the check instead of a run.
inline constexpr const char* CheckOption = "--check";
