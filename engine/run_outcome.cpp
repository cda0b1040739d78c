#include "engine/run_outcome.h"

#include "util/errors.h"
#include "util/fs.h"

#include <algorithm>

namespace {

std::string LibraryFolderInformation(const std::string& libraryFolder) {
    return "Recompiled files are in the\r\n\"" + DisplayPath(libraryFolder) +
           "\" folder.\r\n\r\nBe sure that your Delphi/BCB Library path is set up correctly.";
}

std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& raised) {
        return raised.what();
    }
}

} // namespace

int TRunOutcome::Count(TCompileResult result) const {
    return static_cast<int>(std::ranges::count(Packages, result, &TPackageResult::Result));
}

std::vector<std::string> TRunOutcome::Registrations() const {
    std::vector<std::string> paths;
    for (const TPackageResult& package : Packages)
        if (!package.Registered.empty())
            paths.push_back(package.Registered);
    return paths;
}

void EndWithError(TRunOutcome& outcome, std::exception_ptr error, bool changed) {
    outcome.End = TRunEnd::Failed;
    outcome.StopMessage = MessageOf(error);
    outcome.Error = std::move(error);
    outcome.StoppedBeforeChange = !changed;
}

void ShowRunEnding(const TRunOutcome& outcome, bool visible, RecompileHost& host) {
    if (outcome.RolledBack && outcome.Restored.Files + outcome.Restored.RegistryValues > 0)
        host.AddMessage(RestoredAfterRunLine(outcome.Restored));
    switch (outcome.End) {
    case TRunEnd::Completed:
    case TRunEnd::SomeFailed:
        host.AddMessage("Done");
        if (visible)
            host.ShowInformation(LibraryFolderInformation(outcome.LibraryFolder));
        return;
    case TRunEnd::NothingCompiled:
        host.AddMessage(NoPackageCompiledLine);
        return;
    case TRunEnd::StoppedAtFolderBox:
        host.ShowError(outcome.StopMessage);
        host.FocusFolderBox(*outcome.EmptyFolderBox);
        return;
    case TRunEnd::Failed:
        return;
    }
}
