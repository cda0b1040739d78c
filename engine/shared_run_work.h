#pragma once

// What the targets of a run over several IDEs and platforms share
// (run_targets.h): each target is a whole run of its own, but the
// installation's lock is taken once and held until the last target has
// ended, the run log is one (one header, a section per target, in order),
// and the language's resources, which no IDE or platform changes, are
// compiled once.

#include "util/file_lock.h"

#include <memory>
#include <string>
#include <vector>

class TSharedRunWork {
  public:
    // header: the lines the run log begins with, before the first section.
    explicit TSharedRunWork(std::vector<std::string> header);

    // The next target's section begins with the heading ("[2/4] ...").
    void StartSection(const std::string& heading);
    // The target's run begins its part of the log with its own header
    // lines: the first to write starts the log anew with the one header and
    // the sections kept so far, the others append.
    void WriteSectionHeader(const std::string& workDir, const std::vector<std::string>& lines);
    // A line of the current section that no run wrote (a target refused
    // before it began its log): appended once the log has begun, else kept
    // for the target that begins it. A log no target began stays as it was.
    void AddSectionLine(const std::string& workDir, const std::string& line);

    // The installation's lock, once a target took it.
    std::unique_ptr<TFileLock> InstallationLock;

    // Whether an earlier target compiled the language's resources.
    bool ResourcesCompiled(const std::string& language) const;
    void MarkResourcesCompiled(const std::string& language);

  private:
    void WritePending(const std::string& workDir);

    std::vector<std::string> Pending; // not yet in the log
    bool LogBegun = false;
    std::vector<std::string> CompiledLanguages;
};
