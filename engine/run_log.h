#pragma once

#include <string>
#include <string_view>
#include <vector>

// The run log "recompile.log" in the installation folder. Each call appends in
// place and closes the file again, so every line is on disk when it returns
// and a crash loses nothing already logged. Line ends are written as CR LF.

inline constexpr const char* RunLogFileName = "recompile.log";
// The output of the programs a run starts (the compilers, the resource
// compiler), which the run makes anew for each and hands to it.
inline constexpr const char* ProgramOutputFileName = "log.txt";

// Both are files of the program's own: written where they lie, never through
// a link (ReplaceOwnFileBytes, AppendOwnFileBytes, OpenOwnFile).

// Starts the run log anew with the lines (the run's header), replacing the
// previous run's log whole: until they are all stored it stays as it was.
// Raises EFileError when the log cannot be written.
void StartLog(const std::string& workDir, const std::vector<std::string>& lines);

// Appends one line. Line breaks inside it (CR LF, CR or LF) make it several
// lines. Raises EFileError when the log cannot be written.
void WriteLog(const std::string& workDir, std::string_view line);

// Appends every line of workDir + "log.txt", which is left in place, taken
// in the code page console programs write (ConsoleOutputText). Raises
// EFileError, leaving the run log as it was, when "log.txt" cannot be read.
void AppendCompileLog(const std::string& workDir);
