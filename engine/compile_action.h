#pragma once

#include "engine/ide_changes.h"
#include "engine/run_events.h"
#include "engine/run_plan.h"

#include <string>

// Builds the step's package source (relative to WorkDir)
// with the IDE's command-line compiler, started directly in the source's
// folder with its output in "log.txt", delivers its BPL
// and DCP files to the IDE's output folders (and the BPL to the system folder
// or the IDE's "Bin64"), registers design-time packages on x32 (and on x64
// for an IDE with a 64-bit edition, in its own list), and tells the events
// the package's end (PackageEnded) with its registration's lines.

// A package counts as compiled only when the captured output holds no error
// line and the compiler started and ended with exit status 0. A compiler that
// cannot be started gives "Cannot start the compiler <path>: <reason>" as a
// line of the events and in the run log; one that fails without an error line shows its last
// output line after "<prefix> error: ". Only a compiled
// package is delivered and registered, and only when this compile wrote its
// BPL: it was missing before the compile or has changed since (the DCP
// likewise). Every file goes to the IDE's folders through `changes`.
// A delivery replaces each file whole; when one cannot be delivered (no space,
// no access, a missing system folder or "Bin64") the old file stays, the
// events and the run log get "Cannot deliver <file>: <reason>", and the package is
// reported "<source> not delivered!" and not registered. Only the IDE's output
// folders that cannot be created leave the package in the library folder, as
// delivered there.
// A missing source or a platform mismatch is logged and ends the step
// (Skipped). Raises the file and registry errors that end a run.
TPackageResult CompileAction(const TCompileStep& step, const TRunPlan& plan, TIdeChanges& changes,
                             TRunEvents& events);

// The folder the compiler of the package source `file` (relative to WorkDir)
// runs in: the source's own, without a closing backslash.
std::string CompilerFolder(const RecompileRequest& request, const std::string& file);

// The compiler's command line that builds the package source `file` (relative
// to WorkDir) in the source's folder: the quoted compiler path, the source's
// name and the options, as a user would type it.
std::string CompilerCommandLine(const RecompileRequest& request, const std::string& file);

// What the compiler's output said: whether it held no error line, and its
// last line that is not blank (up to the first error line).
struct TCompileLogScan {
    bool Clean = true;
    std::string LastLine;
};

// Reports the compiler's messages in workDir + "log.txt" (in the console
// programs' code page, ConsoleOutputText) to the events and deletes the
// file. A line holding "Error:" or "Fatal:" (letter case counting) is told as
// prefix + " error: " + line and ends the scan; one holding "Warning:" or
// "Hint:" is told as prefix + " hint: " + line. Raises EFileError when
// "log.txt" cannot be read.
TCompileLogScan ScanCompileLog(const std::string& workDir, const std::string& prefix,
                               TRunEvents& events);
