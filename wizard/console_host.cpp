#include "wizard/console_host.h"

#include "util/console_streams.h"

void TConsoleHost::AddMessage(const std::string& line) {
    WriteStandardLine(TStandardStream::Output, line);
}

void TConsoleHost::ShowError(const std::string& text) {
    WriteStandardLine(TStandardStream::Error, "Error: " + text);
}

void TConsoleHost::ShowInformation(const std::string& text) {
    WriteStandardLine(TStandardStream::Output, "Information: " + text);
}

void TConsoleHost::ShowWarning(const std::string& text) {
    WriteStandardLine(TStandardStream::Output, "Warning: " + text);
}

void TConsoleHost::ShowMessage(const std::string& text) {
    WriteStandardLine(TStandardStream::Output, text);
}

void TConsoleHost::ShowEndingError(const std::string& text) {
    WriteStandardLine(TStandardStream::Error, "recompile: " + text);
}
