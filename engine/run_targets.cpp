/*
 * Runs a list of targets in turn and puts their outcomes into words, and tells beforehand whether
 * a target can run at all. RunTargets hands one TSharedRunWork to each run, so that all write to
 * the same log, and gathers the outcomes in the order of the list. A target's end then decides its
 * wording: TargetSummaryLine describes one target, TargetsEndingLine all of them together. The
 * availability check stands apart from this and looks only at the installed IDE and the package
 * sources on disk.
 */
#include "engine/run_targets.h"

#include "engine/local_date_time.h"
#include "engine/run_checks.h"
#include "engine/run_log.h"
#include "engine/run_plan.h"
#include "util/errors.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/text.h"

#include <algorithm>
#include <ctime>

namespace {

// What a completed target came to: compiled, delivered, registered, and
// what the load check found.
std::string CompletedSummary(const TRunOutcome& outcome) {
    // Zero can be read as "no package chosen" because TargetSummaryLine calls this only for runs
    // that ended as Completed; a run that found none of its sources ends as NothingCompiled.
    const int compiled = outcome.Count(TCompileResult::Compiled);
    if (compiled == 0)
        return "no package chosen";
    const int registered = static_cast<int>(outcome.Registrations().size());
    std::string summary = Counted(compiled, "package", "packages") + " compiled and delivered, " +
                          (registered == 0 ? std::string("none") : std::to_string(registered)) +
                          " registered";
    if (outcome.Load && outcome.Load->Checked > 0)
        summary +=
            ", " + std::to_string(outcome.Load->Checked) + " will load in " + outcome.Load->Ide;
    return summary;
}

bool LeftAsBefore(const TRunOutcome& outcome) {
    // A run that compiled nothing counts as leaving the IDE alone, whatever its Ide state says.
    return outcome.Ide == TIdeState::Unchanged || outcome.Ide == TIdeState::RolledBack ||
           outcome.End() == TRunEnd::NothingCompiled;
}

// "Failed: 1 of 4 targets (<title>); ..." over the targets that did not complete.
std::string TargetsFailureLine(const TTargetsOutcome& outcome) {
    std::string titles;
    // One failed target whose packages were not left or put back as they were is enough to change
    // the sentence for all.
    bool allAsBefore = true;
    for (const TTargetOutcome& target : outcome.Targets)
        if (target.Outcome.End() != TRunEnd::Completed) {
            titles += (titles.empty() ? "" : "; ") + target.Title;
            allAsBefore = allAsBefore && LeftAsBefore(target.Outcome);
        }
    // Refused targets are among the failed ones, so equal counts below mean that each failure was
    // a refusal. With 4 targets and 1 failure, completed is 3 and the line ends in "the other 3
    // targets completed"; with 2 and 1 it says "the other target completed".
    const int all = static_cast<int>(outcome.Targets.size());
    const int completed = all - outcome.FailedCount();
    const std::string counted =
        std::to_string(outcome.FailedCount()) + " of " + Counted(all, "target", "targets");
    // Targets that another run held did not run at all: no failure of theirs.
    std::string line =
        outcome.RefusedCount() == outcome.FailedCount()
            ? "Refused: another recompile held " + counted + " (" + titles + "), which did not run"
            : "Failed: " + counted + " (" + titles + "); " +
                  (allAsBefore ? "the IDE's packages of the failed targets are as they "
                                 "were before this run"
                               : "the IDE's packages of a failed target could not all be "
                                 "restored (see the error)");
    if (completed > 0)
        line += ", the other " +
                (completed == 1 ? std::string("target") : Counted(completed, "target", "targets")) +
                " completed";
    if (!outcome.RunLog.empty())
        line += ". See " + DisplayPath(outcome.RunLog);
    return line + ".";
}

std::vector<std::string> LogHeader(const std::vector<std::string>& progress,
                                   const std::string& versionText) {
    // The time is taken when the header is made, which is before the first target starts.
    std::vector<std::string> lines{LocalDateTimeText(std::time(nullptr)),
                                   "Recompile version " + versionText, "Targets:"};
    for (const std::string& line : progress)
        lines.push_back("  " + line);
    return lines;
}

// An error or an empty folder box that ended a target before its log began
// said nothing in the pane: no box is shown in a run over several targets.
void ReportEarlyError(const TRunOutcome& outcome, const std::string& workDir,
                      TSharedRunWork& shared, TRunEvents& events) {
    // An empty RunLog marks a target that never began its part of the log; for the others nothing
    // is repeated here.
    if (outcome.StopMessage().empty() || !outcome.RunLog.empty())
        return;
    // A message may span several lines; each becomes an event and a log line of its own.
    for (const std::string& line : SplitLines(outcome.StopMessage())) {
        events.Line(line);
        shared.AddSectionLine(workDir, line);
    }
}

// The package sources that the action script names for the request's IDE
// (its compiler number in their names) and those of them that the library
// holds: a source is found in a folder that its group's copy steps gather from.
struct TScriptSources {
    std::vector<std::string> Names; // "FMXpvxed37.dpk", in the script's order
    std::vector<std::string> Held;  // relative to the installation folder
};

TScriptSources ScriptPackageSources(const RecompileRequest& request) {
    TScriptSources sources;
    // Covers all groups, not just the chosen ones: the question is what the library holds for this
    // IDE, not what the user ticked.
    for (const TPackageGroup group : PackageGroups) {
        const std::vector<TRunStep> steps = GroupSteps(group, ScriptValuesOf(request));
        for (const TRunStep& step : steps) {
            const auto* compile = std::get_if<TCompileStep>(&step);
            if (!compile)
                continue;
            const std::string name = NamePart(compile->File);
            sources.Names.push_back(name);
            // Searches the copy steps of the same group only and stops at the first folder that
            // has the file, so a compile step adds at most one entry to Held. A "FMXpvxed37.dpk"
            // found in "Source" is kept as "Source\FMXpvxed37.dpk".
            for (const TRunStep& gather : steps)
                if (const auto* copy = std::get_if<TCopyStep>(&gather);
                    copy && FileExists(request.WorkDir + JoinPath(copy->From, name))) {
                    sources.Held.push_back(JoinPath(copy->From, name));
                    break;
                }
        }
    }
    return sources;
}

} // namespace

std::string TargetTitle(const RecompileRequest& request) {
    return request.CompilerTitle + ", " + RowOf(request.TargetPlatform).ListText;
}

void CheckTargetAvailable(const RecompileRequest& request) {
    // Comes first so that a missing IDE is reported as such, before the disk is searched for
    // sources.
    CheckIdeInstalled(request);
    const TScriptSources sources = ScriptPackageSources(request);
    // A single source is enough; a library with only some of the packages still passes.
    if (!sources.Held.empty())
        return;
    throw Exception("The library in " + DisplayPath(request.WorkDir) +
                    " holds no package sources for " + IdeName(request.CompilerTitle) +
                    (sources.Names.empty() ? "" : " (such as " + sources.Names.front() + ")"));
}

bool TargetAvailable(const RecompileRequest& request) {
    // Handlers are tried in order, so the registry error has to be caught ahead of the general
    // one, or it would turn into a plain "not available".
    try {
        CheckTargetAvailable(request);
        return true;
    } catch (const ERegistryError&) {
        throw; // an IDE's key that cannot be read says nothing about the IDE
    } catch (const Exception&) {
        return false;
    }
}

int TTargetsOutcome::FailedCount() const {
    return static_cast<int>(std::ranges::count_if(Targets, [](const TTargetOutcome& target) {
        // Refused and NothingCompiled count as failures too.
        return target.Outcome.End() != TRunEnd::Completed;
    }));
}

int TTargetsOutcome::RefusedCount() const {
    return static_cast<int>(std::ranges::count_if(Targets, [](const TTargetOutcome& target) {
        return target.Outcome.End() == TRunEnd::Refused;
    }));
}

std::vector<std::string> TTargetsOutcome::LibraryFolders() const {
    std::vector<std::string> folders;
    // Keeps the first appearance: folders A, B, A give A, B.
    for (const TTargetOutcome& target : Targets)
        if (std::ranges::find(folders, target.Outcome.LibraryFolder) == folders.end())
            folders.push_back(target.Outcome.LibraryFolder);
    return folders;
}

TTargetsOutcome RunTargets(const std::vector<RecompileRequest>& targets,
                           const std::string& versionText, TRunEvents& events,
                           const TTargetRunner& run) {
    // Made before the loop because the log's header lists all targets. Index 1 of 4 gives "[2/4]
    // ".
    std::vector<std::string> progressLines;
    for (std::size_t index = 0; index < targets.size(); ++index)
        progressLines.push_back("[" + std::to_string(index + 1) + "/" +
                                std::to_string(targets.size()) + "] " +
                                TargetTitle(targets[index]));
    // Lives until this function returns, and with it the installation lock that a target may have
    // stored in it.
    TSharedRunWork shared(LogHeader(progressLines, versionText));
    TTargetsOutcome outcome;
    for (std::size_t index = 0; index < targets.size(); ++index) {
        const RecompileRequest& request = targets[index];
        events.TargetStarted(progressLines[index]);
        shared.StartSection(progressLines[index]);
        TTargetOutcome target{progressLines[index], TargetTitle(request),
                              run(request, events, shared)};
        // Needs the outcome before it is moved into the list below.
        ReportEarlyError(target.Outcome, request.WorkDir, shared, events);
        // A target that wrote no log must not wipe the path an earlier one left.
        if (!target.Outcome.RunLog.empty())
            outcome.RunLog = target.Outcome.RunLog;
        outcome.Targets.push_back(std::move(target));
    }
    std::vector<std::string> summary{"Summary:"};
    for (const TTargetOutcome& target : outcome.Targets)
        summary.push_back(TargetSummaryLine(target));
    for (const std::string& line : summary) {
        events.Line(line);
        // With no targets there is no front() to take the folder from, and only the events get the
        // summary. If no target began the log, these lines stay queued and are never written.
        if (!targets.empty())
            shared.AddSectionLine(targets.front().WorkDir, line);
    }
    events.Line(TargetsEndingLine(outcome));
    return outcome;
}

std::string TargetSummaryLine(const TTargetOutcome& target) {
    const TRunOutcome& outcome = target.Outcome;
    std::string what;
    switch (outcome.End()) {
    case TRunEnd::Completed:
        what = CompletedSummary(outcome);
        break;
    case TRunEnd::NothingCompiled:
        what = "no package compiled: none of the chosen packages' sources was found";
        break;
    default:
        what = FailureText(outcome);
        break;
    }
    return target.Progress + ": " + what;
}

std::string TargetsEndingLine(const TTargetsOutcome& outcome) {
    // The test for zero must stay in front: without failures both counts are 0, and
    // TargetsFailureLine would word it as a refusal. An empty list of targets also ends in "Done".
    return outcome.FailedCount() == 0 ? "Done" : TargetsFailureLine(outcome);
}
