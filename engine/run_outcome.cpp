#include "engine/run_outcome.h"

#include "util/errors.h"
#include "util/fs.h"

#include <algorithm>
#include <utility>

namespace {

std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& raised) {
        return raised.what();
    }
}

std::string CountOf(int count, int all) {
    return std::to_string(count) + " of " + std::to_string(all) +
           (all == 1 ? " package" : " packages");
}

// "2 of 4 packages not compiled", with the packages not delivered after it,
// or the packages that will not load.
std::string FailedPackages(const TRunOutcome& outcome) {
    const int attempted = outcome.Attempted();
    std::string text;
    for (const auto& [result, what] : {std::pair{TCompileResult::NotCompiled, " not compiled"},
                                       std::pair{TCompileResult::NotDelivered, " not delivered"}})
        if (const int count = outcome.Count(result); count > 0)
            text += (text.empty() ? "" : ", ") + CountOf(count, attempted) + what;
    if (outcome.Load && !outcome.Load->Passed())
        text += (text.empty() ? "" : ", ") +
                CountOf(static_cast<int>(outcome.Load->NotLoading.size()), outcome.Load->Checked) +
                " will not load in " + outcome.Load->Ide;
    return text;
}

bool HeldByAnotherRun(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const EAnotherRun&) {
        return true;
    } catch (...) {
        return false;
    }
}

// An error's first line without its full stop, to go inside a sentence.
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    if (line.ends_with('.'))
        line.pop_back();
    return line;
}

} // namespace

std::string LoadSummaryLine(const TLoadVerdict& verdict) {
    const int failing = static_cast<int>(verdict.NotLoading.size());
    return "Load check: " + CountOf(failing > 0 ? failing : verdict.Checked, verdict.Checked) +
           (failing > 0 ? " will not load in " : " will load in ") + verdict.Ide;
}

int TRunOutcome::Count(TCompileResult result) const {
    return static_cast<int>(std::ranges::count(Packages, result, &TPackageResult::Result));
}

std::vector<std::string> TRunOutcome::Registrations() const {
    std::vector<std::string> paths;
    for (const TPackageResult& package : Packages)
        if (!package.Registered.empty())
            paths.push_back(package.Registered);
    return paths;
}

void EndWithError(TRunOutcome& outcome, std::exception_ptr error, bool changed) {
    outcome.End = HeldByAnotherRun(error) ? TRunEnd::Refused : TRunEnd::Failed;
    outcome.StopMessage = MessageOf(error);
    outcome.Error = std::move(error);
    outcome.StoppedBeforeChange = !changed;
}

std::string LibraryFoldersInformation(const std::vector<std::string>& libraryFolders) {
    std::string folders;
    for (const std::string& folder : libraryFolders)
        folders += (folders.empty() ? "\"" : "\",\r\n\"") + DisplayPath(folder);
    return std::string("Recompiled files are in the\r\n") + folders +
           (libraryFolders.size() == 1 ? "\" folder." : "\" folders.") +
           "\r\n\r\nBe sure that your Delphi/BCB Library path is set up correctly.";
}

std::string FailureText(const TRunOutcome& outcome) {
    std::string cause;
    switch (outcome.End) {
    case TRunEnd::Completed:
    case TRunEnd::NothingCompiled:
        return {};
    case TRunEnd::SomeFailed:
        cause = FailedPackages(outcome);
        break;
    case TRunEnd::StoppedAtFolderBox:
    case TRunEnd::Failed:
        cause = FirstLine(outcome.StopMessage);
        break;
    case TRunEnd::Refused:
        return "Refused: " + FirstLine(outcome.StopMessage) + "; nothing was changed";
    }
    const char* state = outcome.StoppedBeforeChange ? "nothing was changed"
                        : outcome.RolledBack
                            ? "the IDE's packages are as they were before this run"
                            : "the IDE's packages could not all be restored (see the error)";
    return "Failed: " + cause + "; " + state;
}

std::string FailureLine(const TRunOutcome& outcome) {
    const std::string text = FailureText(outcome);
    if (text.empty() || outcome.RunLog.empty())
        return {};
    return text + ". See " + DisplayPath(outcome.RunLog) + ".";
}

void ShowRunEnding(const TRunOutcome& outcome, bool visible, RecompileHost& host) {
    if (outcome.RolledBack) {
        for (const std::string& path : outcome.Registrations())
            host.AddMessage("Took back the registration of " + DisplayPath(path));
        if (outcome.Restored.Any())
            host.AddMessage(RestoredAfterRunLine(outcome.Restored));
    }
    if (outcome.End == TRunEnd::Completed) {
        host.AddMessage("Done");
        if (visible)
            host.ShowInformation(LibraryFoldersInformation({outcome.LibraryFolder}));
        return;
    }
    const std::string line =
        outcome.End == TRunEnd::NothingCompiled ? NoPackageCompiledLine : FailureLine(outcome);
    if (!line.empty())
        host.AddMessage(line);
    if (outcome.End == TRunEnd::StoppedAtFolderBox) {
        host.ShowError(outcome.StopMessage);
        host.FocusFolderBox(*outcome.EmptyFolderBox);
    } else if (visible && !line.empty() && outcome.End != TRunEnd::Failed &&
               outcome.End != TRunEnd::Refused) {
        host.ShowWarning(line);
    }
}
