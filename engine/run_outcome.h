#pragma once

// What a run came to, as typed values: the programs decide their exit status
// and the pane's ending from it, never from the pane's text.

#include "engine/journal_restore.h"
#include "engine/recompile_request.h"
#include "engine/run_locks.h"

#include <exception>
#include <optional>
#include <string>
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

enum class TRunEnd {
    Completed,       // every package compiled was delivered (or none was chosen)
    SomeFailed,      // a package did not compile, was not delivered or will not load: rolled back
    NothingCompiled, // packages were chosen, but none of their sources was found
    StoppedAtFolderBox, // a folder box that the choices need is empty
    Failed,             // an error ended the run
    Refused,            // another program's run held the installation or the IDE (EAnotherRun)
};

struct TRunOutcome {
    TRunEnd End = TRunEnd::Failed;
    std::vector<TPackageResult> Packages; // the compile steps, in the order they ran
    // The run ended (an error, an empty folder box) before it changed
    // anything of the IDE's.
    bool StoppedBeforeChange = false;
    // The run's changes to the IDE were undone; Restored counts what was put back.
    bool RolledBack = false;
    TRestoredCount Restored;
    // Why the run stopped: the error's message, or the folder box's request.
    std::string StopMessage;
    std::optional<FolderBox> EmptyFolderBox;
    std::exception_ptr Error;  // the error that ended the run
    std::string LibraryFolder; // where the run built the packages ("LibD<n>")
    std::string RunLog;        // "recompile.log", once the run has begun writing it
    // The load check of the delivered packages, when the run got that far.
    std::optional<TLoadVerdict> Load;

    int Count(TCompileResult result) const;
    // The packages a compiler ran for.
    int Attempted() const {
        return static_cast<int>(Packages.size()) - Count(TCompileResult::Skipped);
    }
    // The registrations the run made (and kept, unless it rolled back).
    std::vector<std::string> Registrations() const;
};

// Marks the outcome as ended by the error; changed: whether the run had
// changed anything of the IDE's by then.
void EndWithError(TRunOutcome& outcome, std::exception_ptr error, bool changed);

// The pane's last line, instead of "Done", when packages were chosen but the
// compiler ran for none of them (every package source was missing).
inline constexpr const char* NoPackageCompiledLine =
    "No package compiled: none of the chosen packages' sources was found (see recompile.log)";

// The pane's last line after a run that did not complete: what failed and
// what became of the IDE's packages, e.g. "Failed: 2 of 4 packages not
// compiled; the IDE's packages are as they were before this run. See
// C:\...\recompile.log." Empty for a completed run, for one that compiled
// nothing (NoPackageCompiledLine says that), and for one an error ended
// before it began its run log (the error says it all).
std::string FailureLine(const TRunOutcome& outcome);

// What failed and what became of the IDE's packages, as in FailureLine but
// without the run log: "Failed: 2 of 4 packages not compiled; the IDE's
// packages are as they were before this run". Empty for a completed run and
// for one that compiled nothing.
std::string FailureText(const TRunOutcome& outcome);

// The Information box that ends a completed run: where the packages were
// built ("Recompiled files are in the ... folder."), one folder or several.
std::string LibraryFoldersInformation(const std::vector<std::string>& libraryFolders);

// The end of a run in the window, after its package lines. A roll-back's
// lines: each registration it took back, and what it put back. Then only a
// run that completed ends with "Done" and, for a shown window, the
// Information box that names the built library's folder. Any other end has
// its FailureLine (NoPackageCompiledLine when it compiled nothing) as the
// last line, and the shown window's Warning box with the same text; an empty
// folder box gets the error box and the focus instead, and an error that
// ended the run is the caller's to show.
void ShowRunEnding(const TRunOutcome& outcome, bool visible, RecompileHost& host);
