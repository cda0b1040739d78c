#pragma once

#include "engine/journal_recovery.h"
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

// The targets that the options choose, on the restored window: "--all" every
// installed IDE, "--ide" those of the compiler numbers, else the saved IDE;
// "--platform" those platforms, else both with "--all" and the saved one
// otherwise. Raises an Exception naming a number that no IDE of the table has.
TTargetChoice TargetChoiceOf(const TTargetOptions& options, const TWizardPresenter& wizard);

// The unattended mode on a created window: restores the saved settings,
// selects the language (one of the window's, see FindLanguage) and runs the
// recompile once as "Compile" does, or with target options the targets they
// choose (CompileTargets), after checking that each IDE named by "--ide" is
// installed and has package sources (an Exception naming it otherwise,
// before anything changes). Nothing is saved. Returns the run's exit
// status; the error that ends a run passes out, and so does the store's error
// when saved settings cannot be read (before the run).
TExitStatus RunUnattended(TWizardPresenter& wizard, const std::string& language,
                          const TTargetOptions& targets = {});

// Where the unattended program reports: a window's calls without a window,
// and the error that ends the program.
class TUnattendedHost : public TWizardHost {
  public:
    virtual void ShowEndingError(const std::string& text) = 0;
};

// The unattended program in the installation folder it lies in: the
// language argument checked before anything changes, a stopped run's journal
// rolled back (its line to the host), then one run with the saved settings.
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
// nothing compiled or changed; a stopped run's journal is left alone. Returns
// 0 when all will load, 2 when one will not or none is installed, 1 after an
// error, which goes to the host.
int RunCheckProgram(TUnattendedHost& host);

// The argument that asks for the check instead of a run.
inline constexpr const char* CheckOption = "--check";
