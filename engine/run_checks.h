#pragma once

#include "engine/run_plan.h"

#include <cstddef>
#include <string>

// What must hold before a run changes anything. Each check ends the run with
// an Exception that tells the user what is wrong.

// First the texts that a run hands to the compiler, which come from outside
// the program (the registry, the folder boxes, the program's own folder): a
// double quote or a control character (line breaks included) in one of them
// would change the compiler's arguments, so such a value ends the run, before
// anything is touched, with an Exception that names the setting. A '%' is
// taken as it is: no command interpreter reads the command line. The
// installation folder (WorkDir) goes into the IDE's library path, a list
// separated by ';' with no quoting: a ';' in it ends the run likewise. Then:
// the chosen IDE is installed (it has a root folder and the platform's
// compiler), WorkDir is the library's installation folder (it holds
// "Source"), the IDE is not running, the run's BPL and DCP folders are no
// package folder of the IDE's sibling platform (SiblingPackageFolders:
// packages of x32 and x64 have the same names), the program's own files in WorkDir (its
// lock, journal, run log and "log.txt") are files or nothing, never a link, a
// folder or a device (CheckOwnFile), no file that the run would replace in
// the IDE's folders (the BPL and DCP folders, the system folder, x64:
// "Bin64") is a link, read-only or held open by a running program (all such
// files named, one line each), the compiler's path is one Windows can start
// (CheckCompilerPath), and every package's folder is one a compiler can run
// in (CheckCompilerFolder); each with an Exception that tells the user what
// to do.
void CheckBeforeRun(const TRunPlan& plan);

// The first of those checks: the texts from outside that go onto the
// compiler's command line and into the IDE's library path.
void CheckCommandLineSettings(const RecompileRequest& choice);

// That the chosen IDE is installed: its "RootDir" can be read and is set,
// and the platform's compiler is there; else an Exception that says which.
void CheckIdeInstalled(const RecompileRequest& choice);

// The longest folder a compiler can run in: Windows keeps a program's current
// folder in MAX_PATH characters with its closing backslash (258 without it),
// whatever the program's manifest says.
inline constexpr std::size_t CompilerFolderLimit = 258;

// Raises an Exception naming the folder, its length and the limit when a
// compiler could not run in it, so that the run is refused up front.
void CheckCompilerFolder(const std::string& folder);

// The longest path of a program that Windows starts: MAX_PATH with its
// closing null. A compiler at a longer path gives "File not found" for every
// package, although the file is there.
inline constexpr std::size_t CompilerPathLimit = 259;

// Raises an Exception naming the compiler, its length and the limit when
// Windows could not start it, so that the run is refused up front.
void CheckCompilerPath(const std::string& compiler);

// The IDE's name in messages: the IDE list's text without its "(Delphi, C++)".
std::string IdeName(const std::string& compilerTitle);
