/*
 * Writes the run log: one function replaces it, the others append. Each passes its text through
 * SplitLines and JoinLinesCrLf, so mixed line breaks from messages or program output end up alike.
 */
#include "engine/run_log.h"

#include "util/console_streams.h"
#include "util/fs.h"
#include "util/text.h"

namespace {

std::string RunLogPath(const std::string& workDir) {
    return workDir + RunLogFileName;
}

} // namespace

void StartLog(const std::string& workDir, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    ReplaceOwnFileBytes(RunLogPath(workDir), JoinLinesCrLf(SplitLines(text)));
}

void WriteLog(const std::string& workDir, std::string_view line) {
    std::string text(line);
    text += "\r\n";
    AppendOwnFileBytes(RunLogPath(workDir), JoinLinesCrLf(SplitLines(text)));
}

void AppendCompileLog(const std::string& workDir) {
    // Read before the append, so a failed read raises with nothing added to the log.
    const std::string output = ConsoleOutputText(ReadFileBytes(workDir + ProgramOutputFileName));
    AppendOwnFileBytes(RunLogPath(workDir), JoinLinesCrLf(SplitLines(output)));
}
