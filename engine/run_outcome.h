#pragma once

// What a run came to, as typed values: the programs decide their exit status
// and the pane's ending from it, never from the pane's text.

#include "engine/journal_restore.h"
#include "engine/recompile_request.h"
#include "engine/run_locks.h"

#include <exception>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What became of one compile step. Skipped: its source is missing or the
// platform rules the package out, so no compiler ran.
enum class TCompileResult { Skipped, Compiled, NotCompiled, NotDelivered };

struct TPackageResult {
    std::string Source; // the package source's file name, e.g. "FMXpvxd18.dpk"
    TCompileResult Result = TCompileResult::Skipped;
    std::string Registered; // the path the IDE was given; empty when not registered
    // Where the compiled package's BPL is for the IDE, and its copy in the
    // system folder (x64: "Bin64"); empty when it was not delivered, or has none.
    std::string Delivered;
    std::string SystemCopy;
};

// How the load check of the delivered packages came out: for which IDE, how
// many packages it followed, which of them will not load and why (the pane's
// lines, "<package> will not load in <IDE>: ...").
struct TLoadVerdict {
    std::string Ide;
    int Checked = 0;
    std::vector<std::string> NotLoading; // the packages' file names
    std::vector<std::string> Problems;
    // What fails only at a first call (a delay-loaded module): no failure.
    std::vector<std::string> Warnings;
    bool Passed() const { return NotLoading.empty(); }
};

// "Load check: 4 of 4 packages will load in <IDE>", or "... 1 of 4 packages
// will not load in <IDE>".
std::string LoadSummaryLine(const TLoadVerdict& verdict);

// The ways a run can end, each with what it needs.
struct TRunCompleted {}; // every package compiled was delivered (or none was chosen)
// A package did not compile, was not delivered or will not load: rolled back.
struct TRunSomeFailed {};
struct TRunNothingCompiled {}; // packages were chosen, but none of their sources was found
// A folder box that the choice needs is empty: the run wrote nothing.
struct TRunStoppedAtFolderBox {
    FolderBox Box;
    std::string Request; // what the user is asked, "Please fill in the TeeChart path"
};
// An error ended the run.
struct TRunFailed {
    std::exception_ptr Error;
    std::string Message; // the error's text
};
// Another program's run held the installation or the IDE (EAnotherRun).
struct TRunRefused {
    std::string Message;
};
using TRunEnding = std::variant<TRunCompleted, TRunSomeFailed, TRunNothingCompiled,
                                TRunStoppedAtFolderBox, TRunFailed, TRunRefused>;

// The ending's kind, in the order of TRunEnding's alternatives, for a switch.
enum class TRunEnd { Completed, SomeFailed, NothingCompiled, StoppedAtFolderBox, Failed, Refused };

// What the run left of the IDE's state, apart from how it ended.
enum class TIdeState {
    Unchanged,  // the run changed nothing of the IDE's
    Committed,  // the run's changes stand
    RolledBack, // the run's changes were undone
    // The journal stays for the next start to roll back: the roll-back could not
    // restore everything (NotRestored), or the committed run's journal could not
    // be removed (NotCommitted), which leaves its changes in place until then.
    NotRestored,
    NotCommitted,
};

struct TRunOutcome {
    TRunEnding Ending = TRunFailed{};
    TIdeState Ide = TIdeState::Unchanged;
    TRestoredCount Restored;              // what a roll-back put back
    std::vector<TPackageResult> Packages; // the compile steps, in the order they ran
    std::string LibraryFolder;            // where the run built the packages ("LibD<n>")
    std::string RunLog;                   // "recompile.log", once the run has begun writing it
    // The load check of the delivered packages, when the run got that far.
    std::optional<TLoadVerdict> Load;

    TRunEnd End() const { return static_cast<TRunEnd>(Ending.index()); }
    // The error that ended the run; none for any other ending.
    std::exception_ptr Error() const;
    // Why the run stopped: the error's text, or the folder box's request; empty
    // for a run that got through its packages.
    std::string StopMessage() const;
    int Count(TCompileResult result) const;
    // The packages a compiler ran for.
    int Attempted() const {
        return static_cast<int>(Packages.size()) - Count(TCompileResult::Skipped);
    }
    // The registrations the run made (and kept, unless it rolled back).
    std::vector<std::string> Registrations() const;
};

// The ending of a run that an error ended: TRunRefused for EAnotherRun,
// TRunFailed for any other.
TRunEnding EndingOf(const std::exception_ptr& error);

// The pane's last line, instead of "Done", when packages were chosen but the
// compiler ran for none of them (every package source was missing).
inline constexpr const char* NoPackageCompiledLine =
    "No package compiled: none of the chosen packages' sources was found (see recompile.log)";

// The pane's last line after a run that did not complete: what failed and
// what became of the IDE's packages, e.g. "Failed: 2 of 4 packages not
// compiled; the IDE's packages are as they were before this run. See
// C:\...\recompile.log." Empty for a completed run, for one that compiled
// nothing (NoPackageCompiledLine says that), and for one that ended before it
// began its run log (the error or the folder box's request says it all).
std::string FailureLine(const TRunOutcome& outcome);

// What failed and what became of the IDE's packages, as in FailureLine but
// without the run log: "Failed: 2 of 4 packages not compiled; the IDE's
// packages are as they were before this run". Empty for a completed run and
// for one that compiled nothing.
std::string FailureText(const TRunOutcome& outcome);

// The Information box that ends a completed run: where the packages were
// built ("Recompiled files are in the ... folder."), one folder or several.
std::string LibraryFoldersInformation(const std::vector<std::string>& libraryFolders);

// The pane's lines that end a run, after its package lines. A roll-back's
// lines: each registration it took back, and what it put back. Then "Done"
// for a run that completed, else its FailureLine (NoPackageCompiledLine when
// it compiled nothing), when it has one.
std::vector<std::string> RunEndingLines(const TRunOutcome& outcome);
