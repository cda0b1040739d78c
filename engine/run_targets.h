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
};

// A target's run; RunRecompileTarget, or a stand-in in tests.
using TTargetRunner =
    std::function<TRunOutcome(const RecompileRequest&, RecompileHost&, TSharedRunWork&)>;
// Told each target's progress line as it starts, and an empty text after the last.
using TTargetProgress = std::function<void(const std::string& progress)>;

// Runs the targets in turn. Before each, "[2/4] <title>" goes to the pane,
// to its section of the run log and to progress. Each target ends as a
// hidden run does (its "Done" or "Failed: ..." line, no box); an error that
// ended a target before its log began goes to the pane and the log. After
// the last the pane and the log get "Summary:" and one line per target
// (TargetSummaryLine), then the pane the ending over all targets
// (ShowTargetsEnding). The run log begins with one header: the moment, the
// program's version and the targets.
TTargetsOutcome RunTargets(std::vector<RecompileRequest> targets, const std::string& versionText,
                           RecompileHost& host, bool visible, const TTargetProgress& progress = {},
                           const TTargetRunner& run = RunRecompileTarget);

// "[1/4] <title>: 6 packages compiled and delivered, 3 registered, 6 will
// load in <IDE>" (the load check's count and IDE), or with
// what failed and what became of the IDE's packages (FailureText).
std::string TargetSummaryLine(const TTargetOutcome& target);

// The last pane line over all targets: "Done" when each completed, with the
// Information box that names the library folders for a shown window; else
// "Failed: 1 of 4 targets (<title>); ..." (or, when every target that did
// not complete was refused because another run held it, "Refused: another
// recompile held 1 of 4 targets (<title>), which did not run...") and the shown window's
// Warning box with the same text.
void ShowTargetsEnding(const TTargetsOutcome& outcome, bool visible, RecompileHost& host);
