/*
 * Reads the compiler's captured output, passes its messages to the host and deletes the log,
 * telling whether no error line was met.
 */
#include "engine/compile_log_scan.h"

#include "util/fs.h"
#include "util/text.h"

namespace {

bool Contains(const std::string& line, const char* word) {
    return line.find(word) != std::string::npos;
}

// True when no error line was found.
bool ReportMessages(const std::string& output, const std::string& prefix, RecompileHost& host) {
    for (const std::string& line : SplitLines(output)) {
        // Tested before the hints, so a line holding both "Error:" and "Hint:" counts as an error.
        if (Contains(line, "Error:") || Contains(line, "Fatal:")) {
            host.AddMessage(prefix + " error: " + line);
            return false;
        }
        if (Contains(line, "Warning:") || Contains(line, "Hint:"))
            host.AddMessage(prefix + " hint: " + line);
    }
    return true;
}

} // namespace

bool ScanCompileLog(const std::string& workDir, const std::string& prefix, RecompileHost& host) {
    const std::string logPath = workDir + "log.txt";
    const bool compiled = ReportMessages(ReadFileBytes(logPath), prefix, host);
    // Not reached when reading raises, so an unreadable log stays.
    RemoveFile(logPath);
    return compiled;
}
