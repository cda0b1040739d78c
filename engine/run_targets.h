#pragma once

// A run over several targets, each one IDE and one platform: every target is
// a whole run of its own (RunRecompileTarget, with its own checks, journal,
// commit or roll-back and outcome), one after another, sharing only the
// library's sources, the one run log and the language's resources. A target
// that fails rolls back itself alone; those that completed stay.

#include "engine/recompile_run.h"

#include <functional>
#include <string>
#include <vector>

// The target as the pane, the log and the window's title name it:
// "Embarcadero RAD Studio 13 Florence (Delphi, C++), x64".
std::string TargetTitle(const RecompileRequest& request);

// Whether the target can be run: its IDE is installed with the platform's
// compiler (CheckIdeInstalled) and the library holds package sources for it
// (a package file that the action script names with the IDE's compiler
// number, in a folder that its copy steps gather from, e.g. "Source").
// Raises an Exception that says why not, naming the IDE.
void CheckTargetAvailable(const RecompileRequest& request);
bool TargetAvailable(const RecompileRequest& request);

struct TTargetOutcome {
    std::string Progress; // "[2/4] <title>"
    std::string Title;
    TRunOutcome Outcome;
};

struct TTargetsOutcome {
    std::vector<TTargetOutcome> Targets; // in the order they ran
    std::string RunLog;                  // "recompile.log", once a target has begun writing it
    int FailedCount() const;
    // The targets refused because another program's run held them (TRunEnd::Refused).
    int RefusedCount() const;
    // Where the targets built their packages, each folder once, in order.
    std::vector<std::string> LibraryFolders() const;
};

// A target's run; RunRecompileTarget, or a stand-in in tests.
using TTargetRunner =
    std::function<TRunOutcome(const RecompileRequest&, TRunEvents&, TSharedRunWork&)>;

// The engine's call for a run over several targets: runs them in turn. Before
// each, "[2/4] <title>" goes to the events (TargetStarted) and to its section
// of the run log. Each target's run tells its own events, its end included;
// an error (or an empty folder box) that ended a target before its log began
// goes to the events and the log as lines. After the last the events and the log get "Summary:" and
// one line per target (TargetSummaryLine), then the events the ending line
// over all targets (TargetsEndingLine). The run log begins with one header:
// the moment, the program's version and the targets.
TTargetsOutcome RunTargets(const std::vector<RecompileRequest>& targets,
                           const std::string& versionText, TRunEvents& events,
                           const TTargetRunner& run = RunRecompileTarget);

// "[1/4] <title>: 6 packages compiled and delivered, 3 registered, 6 will
// load in <IDE>" (the load check's count and IDE), or with
// what failed and what became of the IDE's packages (FailureText).
std::string TargetSummaryLine(const TTargetOutcome& target);

// The last line over all targets: "Done" when each completed; else "Failed:
// 1 of 4 targets (<title>); ..." (or, when every target that did not
// complete was refused because another run held it, "Refused: another
// recompile held 1 of 4 targets (<title>), which did not run...").
std::string TargetsEndingLine(const TTargetsOutcome& outcome);
