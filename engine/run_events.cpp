/*
 * Turns a run's events into lines of text. TRunReport keeps no state: its methods call Line at
 * once, so the lines follow the order of the events, and a derived class must supply Line.
 */
#include "engine/run_events.h"

void TRunReport::TargetStarted(const std::string& progress) {
    Line(progress);
}

void TRunReport::CompilerLine(const std::string& line) {
    Line(line);
}

void TRunReport::PackageEnded(const TPackageResult& package,
                              const std::vector<std::string>& registration) {
    Line(PackageLine(package));
    // An empty line keeps the packages apart where no registration does.
    if (registration.empty())
        Line("");
    for (const std::string& line : registration)
        Line(line);
}

void TRunReport::LoadChecked(const TLoadVerdict& verdict) {
    for (const std::string& problem : verdict.Problems)
        Line(problem);
    for (const std::string& warning : verdict.Warnings)
        Line(warning);
    // Comes after the problems and warnings, and is told even when both lists are empty.
    Line(LoadSummaryLine(verdict));
}

void TRunReport::LibraryPathSet(const std::string& line) {
    Line(line);
}

void TRunReport::RunEnded(const TRunOutcome& outcome) {
    for (const std::string& line : RunEndingLines(outcome))
        Line(line);
}

std::string PackageLine(const TPackageResult& package) {
    switch (package.Result) {
    case TCompileResult::NotCompiled:
        return package.Source + NotCompiledMark;
    case TCompileResult::NotDelivered:
        return package.Source + NotDeliveredMark;
    // Every other result reads as compiled, so a new kind of failure needs its own case.
    default:
        return package.Source + " compiled";
    }
}
