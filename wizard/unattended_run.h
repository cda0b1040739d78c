#pragma once

#include "wizard/wizard_presenter.h"

#include <string>

// Exit statuses of the program. A calling script must be able to tell a run
// in which a package failed to compile from one in which all went well.
enum TExitStatus {
    ExitAllCompiled = 0,
    ExitRunFailed = 1,      // an error ended the run
    ExitSomeNotCompiled = 2 // the run ended; a package did not compile or was not
                            // delivered, or none was compiled
};

// The exit status of a run that came to the outcome: 0 when it completed, 2
// when a package did not compile or was not delivered or none was compiled,
// 1 when an error or an empty folder box ended it.
TExitStatus ExitStatusOf(const TRunOutcome& outcome);

// The unattended mode on a created window: restores the saved settings,
// selects the language (letter case ignored; no language when none matches)
// and runs the recompile once as "Compile" does. Nothing is saved. Returns
// the run's exit status; the error that ends a run passes out, and so does the
// store's error when saved settings cannot be read (before the run).
TExitStatus RunUnattended(TWizardPresenter& wizard, const std::string& language);
