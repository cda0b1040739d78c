#pragma once

// What a run tells while it goes, as typed events: each program shows them
// its own way (a window's pane, standard output, a box at the end). Nothing
// here shows a box, moves the focus or sets a cursor, and a run may tell them
// from any thread: a program that shows them elsewhere passes them on.

#include "engine/run_outcome.h"

#include <string>
#include <vector>

class TRunEvents {
  public:
    virtual ~TRunEvents() = default;

    // A target of a run over several starts: "[2/4] <title>".
    virtual void TargetStarted(const std::string& progress) = 0;
    // A line of the compiler's output about the package it builds, as the
    // pane shows it ("dcc32 error: ...", "dcc32 hint: ...").
    virtual void CompilerLine(const std::string& line) = 0;
    // A package's compile step ended (compiled, not compiled, not delivered),
    // with the lines of its registration; none when it was not registered.
    virtual void PackageEnded(const TPackageResult& package,
                              const std::vector<std::string>& registration) = 0;
    // The load check's verdict on what the run delivered, or on what is installed.
    virtual void LoadChecked(const TLoadVerdict& verdict) = 0;
    // The IDE's library path was looked at: "Library path: added ...".
    virtual void LibraryPathSet(const std::string& line) = 0;
    // A run (or a target's run) ended.
    virtual void RunEnded(const TRunOutcome& outcome) = 0;
    // Any other line of the run's own report: a file that could not be
    // delivered, a compiler that could not start, a target's summary.
    virtual void Line(const std::string& line) = 0;
};

// The events as the pane's lines, each passed to Line: the one wording of
// what a run tells, for every program that shows it as lines.
class TRunReport : public TRunEvents {
  public:
    void TargetStarted(const std::string& progress) override;
    void CompilerLine(const std::string& line) override;
    void PackageEnded(const TPackageResult& package,
                      const std::vector<std::string>& registration) override;
    void LoadChecked(const TLoadVerdict& verdict) override;
    void LibraryPathSet(const std::string& line) override;
    void RunEnded(const TRunOutcome& outcome) override;
};

// The package's pane line: its source's name and " compiled", NotCompiledMark
// or NotDeliveredMark.
std::string PackageLine(const TPackageResult& package);

// The end of a package's pane line, after its source's name, when it did not
// compile, and when it compiled but a file of it could not be delivered to the
// IDE's folders (the line before says which and why).
inline constexpr const char* NotCompiledMark = " not compiled!";
inline constexpr const char* NotDeliveredMark = " not delivered!";
