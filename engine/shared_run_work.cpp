/*
 * Queues log lines in Pending until a target begins the log, then writes them through in order,
 * and remembers which languages' resources are compiled.
 */
#include "engine/shared_run_work.h"

#include "engine/run_log.h"
#include "util/text.h"

#include <algorithm>
#include <utility>

TSharedRunWork::TSharedRunWork(std::vector<std::string> header) : Pending(std::move(header)) {}

void TSharedRunWork::StartSection(const std::string& heading) {
    Pending.push_back(heading);
}

void TSharedRunWork::WriteSectionHeader(const std::string& workDir,
                                        const std::vector<std::string>& lines) {
    Pending.insert(Pending.end(), lines.begin(), lines.end());
    // The first call hands over the header, the headings and any lines kept so far in one go;
    // later calls only append.
    if (!LogBegun) {
        StartLog(workDir, Pending);
        LogBegun = true;
        Pending.clear();
    }
    WritePending(workDir);
}

void TSharedRunWork::AddSectionLine(const std::string& workDir, const std::string& line) {
    // Queued even when the log is open, so that a heading still waiting from StartSection is
    // written before it.
    Pending.push_back(line);
    if (LogBegun)
        WritePending(workDir);
}

void TSharedRunWork::WritePending(const std::string& workDir) {
    for (const std::string& line : Pending)
        WriteLog(workDir, line);
    Pending.clear();
}

bool TSharedRunWork::ResourcesCompiled(const std::string& language) const {
    return std::ranges::any_of(CompiledLanguages, [&](const std::string& compiled) {
        return SameTextAscii(compiled, language);
    });
}

void TSharedRunWork::MarkResourcesCompiled(const std::string& language) {
    CompiledLanguages.push_back(language);
}
