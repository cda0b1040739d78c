/*
 * Turns the messages of a run into single lines of text, with a prefix that tells their kind, and
 * hands each to the virtual Write. A derived host therefore changes only where the lines go: to
 * the standard streams, or into a list that EndingBoxText later joins.
 */
#include "wizard/console_host.h"

void TConsoleHost::Write(TStandardStream stream, const std::string& line) {
    WriteStandardLine(stream, line);
}

void TConsoleHost::AddMessage(const std::string& line) {
    Write(TStandardStream::Output, line);
}

void TConsoleHost::ShowError(const std::string& text) {
    Write(TStandardStream::Error, "Error: " + text);
}

void TConsoleHost::ShowInformation(const std::string& text) {
    Write(TStandardStream::Output, "Information: " + text);
}

void TConsoleHost::ShowWarning(const std::string& text) {
    Write(TStandardStream::Output, "Warning: " + text);
}

void TConsoleHost::ShowMessage(const std::string& text) {
    Write(TStandardStream::Output, text);
}

void TConsoleHost::ShowEndingError(const std::string& text) {
    Write(TStandardStream::Error, "recompile: " + text);
}

// The stream is ignored, so errors and ordinary output share one list.
void TEndingLinesHost::Write(TStandardStream, const std::string& line) {
    Kept.push_back(line);
}

std::string EndingBoxText(const std::vector<std::string>& lines) {
    std::string text;
    std::size_t first = 0;
    if (lines.size() > EndingBoxLines) {
        // With 42 lines first is 2: the note "(2 earlier lines left out)" precedes the last 40.
        first = lines.size() - EndingBoxLines;
        text.append("(")
            .append(std::to_string(first))
            .append(first == 1 ? " earlier line" : " earlier lines")
            .append(" left out)");
    }
    for (std::size_t index = first; index < lines.size(); ++index)
        text += (text.empty() ? "" : "\r\n") + lines[index];
    return text;
}
