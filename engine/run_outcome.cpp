/*
 * Turns the typed result of a run into the sentences shown at its end. EndingOf sorts the
 * exception that stopped a run into refused or failed, and Error and StopMessage read that ending
 * back. FailureText joins the cause with the state of the IDE's packages, FailureLine adds where
 * the log is, and RunEndingLines puts the last line after what a roll-back undid.
 */
#include "engine/run_outcome.h"

#include "util/errors.h"
#include "util/fs.h"

#include <algorithm>
#include <utility>

namespace {

// Rethrowing is how the stored exception's text is reached, so the pointer must not be null. An
// exception not derived from std::exception passes through to the caller.
std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& raised) {
        return raised.what();
    }
}

// The plural follows the total, not the count: "1 of 4 packages", but "1 of 1 package".
std::string CountOf(int count, int all) {
    return std::to_string(count) + " of " + std::to_string(all) +
           (all == 1 ? " package" : " packages");
}

// "2 of 4 packages not compiled", with the packages not delivered after it,
// or the packages that will not load.
std::string FailedPackages(const TRunOutcome& outcome) {
    // Skipped packages are left out of the total. With five packages, one skipped, two not
    // compiled and one not delivered, the text is "2 of 4 packages not compiled, 1 of 4 packages
    // not delivered". Load failures are counted against the packages the load check followed
    // instead.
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

// The exception's type decides, not its wording, so a changed message cannot turn a refusal into a
// failure.
bool HeldByAnotherRun(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const EAnotherRun&) {
        return true;
    } catch (...) {
        return false;
    }
}

// What became of the IDE's packages, after what failed.
const char* IdeStateText(TIdeState state) {
    switch (state) {
    case TIdeState::Unchanged:
        return "nothing was changed";
    case TIdeState::RolledBack:
        return "the IDE's packages are as they were before this run";
    case TIdeState::NotCommitted:
        return "the IDE's packages stay as this run left them until the next start puts them "
               "back (see the error)";
    case TIdeState::Committed: // a run that failed never commits
    case TIdeState::NotRestored:
        break;
    }
    return "the IDE's packages could not all be restored (see the error)";
}

// An error's first line without its full stop, to go inside a sentence.
std::string FirstLine(const std::string& text) {
    // Without a line break the search gives npos and substr keeps the whole text. "Access
    // denied.\r\nTry again." becomes "Access denied".
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    if (line.ends_with('.'))
        line.pop_back();
    return line;
}

} // namespace

std::string LoadSummaryLine(const TLoadVerdict& verdict) {
    // One failure among four gives "1 of 4 packages will not load in"; with none, the checked
    // count stands on both sides, "4 of 4 packages will load in".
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

std::exception_ptr TRunOutcome::Error() const {
    // Null for a refused run too, as that ending keeps only its message.
    const auto* failed = std::get_if<TRunFailed>(&Ending);
    return failed ? failed->Error : nullptr;
}

std::string TRunOutcome::StopMessage() const {
    if (const auto* failed = std::get_if<TRunFailed>(&Ending))
        return failed->Message;
    if (const auto* refused = std::get_if<TRunRefused>(&Ending))
        return refused->Message;
    if (const auto* box = std::get_if<TRunStoppedAtFolderBox>(&Ending))
        return box->Request;
    return {};
}

TRunEnding EndingOf(const std::exception_ptr& error) {
    // Tested first, because the failed ending below would take any error, a refusal included.
    if (HeldByAnotherRun(error))
        return TRunRefused{MessageOf(error)};
    return TRunFailed{error, MessageOf(error)};
}

std::string LibraryFoldersInformation(const std::vector<std::string>& libraryFolders) {
    // Each separator closes the quote before it and opens the next, and the last quote is closed
    // with the word after the list. The opening quote comes with the first folder, so the list
    // must not be empty.
    std::string folders;
    for (const std::string& folder : libraryFolders)
        folders += (folders.empty() ? "\"" : "\",\r\n\"") + DisplayPath(folder);
    return std::string("Recompiled files are in the\r\n") + folders +
           (libraryFolders.size() == 1 ? "\" folder." : "\" folders.") +
           "\r\n\r\nBe sure that your Delphi/BCB Library path is set up correctly.";
}

std::string FailureText(const TRunOutcome& outcome) {
    std::string cause;
    switch (outcome.End()) {
    case TRunEnd::Completed:
    case TRunEnd::NothingCompiled:
        return {};
    case TRunEnd::SomeFailed:
        cause = FailedPackages(outcome);
        break;
    case TRunEnd::StoppedAtFolderBox:
    case TRunEnd::Failed:
        cause = FirstLine(outcome.StopMessage());
        break;
    case TRunEnd::Refused:
        // Returns here, past the shared ending below, because a refusal has its own fixed wording
        // and does not consult the IDE state.
        return "Refused: " + FirstLine(outcome.StopMessage()) + "; nothing was changed";
    }
    return "Failed: " + cause + "; " + IdeStateText(outcome.Ide);
}

std::string FailureLine(const TRunOutcome& outcome) {
    const std::string text = FailureText(outcome);
    // Without a run log there is no file to point to, so even a failure gives no line.
    if (text.empty() || outcome.RunLog.empty())
        return {};
    return text + ". See " + DisplayPath(outcome.RunLog) + ".";
}

std::vector<std::string> RunEndingLines(const TRunOutcome& outcome) {
    std::vector<std::string> lines;
    // Registrations are listed as taken back only after a roll-back; in any other state they may
    // still stand.
    if (outcome.Ide == TIdeState::RolledBack) {
        for (const std::string& path : outcome.Registrations())
            lines.push_back("Took back the registration of " + DisplayPath(path));
        if (outcome.Restored.Any())
            lines.push_back(RestoredAfterRunLine(outcome.Restored));
    }
    const std::string last = outcome.End() == TRunEnd::Completed         ? std::string("Done")
                             : outcome.End() == TRunEnd::NothingCompiled ? NoPackageCompiledLine
                                                                         : FailureLine(outcome);
    // An empty failure line is dropped rather than shown as a blank one, so the result can have no
    // lines at all.
    if (!last.empty())
        lines.push_back(last);
    return lines;
}
