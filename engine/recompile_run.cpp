#include "engine/recompile_run.h"

#include "engine/compile_action.h"
#include "engine/copy_delete_actions.h"
#include "engine/ide_changes.h"
#include "engine/ide_programs.h"
#include "engine/library_switches.h"
#include "engine/load_check.h"
#include "engine/local_date_time.h"
#include "engine/package_registration.h"
#include "engine/run_checks.h"
#include "engine/run_log.h"
#include "engine/run_plan.h"
#include "util/errors.h"
#include "util/exec.h"
#include "util/file_lock.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/registry.h"
#include "util/text.h"

#include <ctime>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The installation's lock that the run alone holds; a target of a run over
// several keeps it in the shared work for the targets after it, so that no
// other program's run comes in between and replaces the one run log.
std::unique_ptr<TFileLock> HoldInstallation(const std::string& workDir, TSharedRunWork* shared) {
    if (!shared)
        return LockInstallation(workDir);
    if (!shared->InstallationLock)
        shared->InstallationLock = LockInstallation(workDir);
    return nullptr;
}

// Sets the current folder back to the installation folder on every way out of
// the run's guarded section.
class GuardedSection {
  public:
    explicit GuardedSection(const std::string& workDir) : WorkDir(workDir) {}
    ~GuardedSection() {
        try {
            SetCurrentFolder(WorkDir);
        } catch (const Exception&) {
            // The installation folder held the run log a moment ago; should it be gone
            // now, the error that ended the run matters more than this one.
        }
    }
    GuardedSection(const GuardedSection&) = delete;
    GuardedSection& operator=(const GuardedSection&) = delete;

  private:
    const std::string& WorkDir;
};

void PrepareLibraryFolder(const TRunPlan& plan) {
    const std::string& workDir = plan.WorkDir();
    const std::string libraryFolder = plan.LibraryFolder();
    if (!IsDirectory(libraryFolder))
        CreateFolder(libraryFolder);
    for (const std::string& includeFile :
         {workDir + "Source\\pvx.inc", workDir + "Source\\ChartPack\\pvxTee.inc",
          JoinPath(libraryFolder, "pvx.inc"), JoinPath(libraryFolder, "pvxTee.inc")})
        SwitchDefines(includeFile, plan.Choice);
}

// The version file of the sources, else that of the library folder.
std::string LibraryVersionText(const TRunPlan& plan) {
    for (const std::string& path : {plan.WorkDir() + "Source\\pvxVersion.inc",
                                    JoinPath(plan.LibraryFolder(), "pvxVersion.inc")})
        if (FileExists(path))
            return ReadLibraryVersion(path);
    return MissingLibraryVersion;
}

// The run log's header: the moment of the run, the IDE and platform, the
// program's and the library's version, the edition and the settings. It
// replaces the previous run's log, or begins the target's section of the one
// log of a run over several.
void WriteLogHeader(const TRunPlan& plan, std::time_t now, TSharedRunWork* shared) {
    const RecompileRequest& choice = plan.Choice;
    std::vector<std::string> lines{
        LocalDateTimeText(now),
        "Compiler: " + choice.CompilerTitle + RowOf(choice.TargetPlatform).LogSuffix,
        "Recompile version " + choice.VersionText,
        "Vantrel FMX version: " + LibraryVersionText(plan),
        "Vantrel FMX edition " + choice.Edition,
        "Settings:",
    };
    if (choice.UseTee)
        lines.push_back("  " + choice.TeeName);
    if (choice.TeeAddOn)
        lines.push_back("  TeeChart library: " + DisplayPath(choice.TeePath));
    if (choice.UseMacrolet) {
        lines.emplace_back("  Macrolet");
        lines.push_back("  Macrolet library: " + DisplayPath(choice.MacroletPath));
    }
    if (choice.UseTabrix) {
        lines.emplace_back("  Tabrix 4");
        lines.push_back("  Tabrix 4 library: " + DisplayPath(choice.TabrixPath));
    }
    lines.push_back("  WorkDir: " + DisplayPath(plan.WorkDir()));
    if (shared)
        shared->WriteSectionHeader(plan.WorkDir(), lines);
    else
        StartLog(plan.WorkDir(), lines);
}

// Where the packages go and why, once before the first package: the package
// folders, and for the 64-bit IDE why design-time packages are built too.
void LogDelivery(const TRunPlan& plan) {
    for (const std::string& line : plan.PackageFolders.LogLines)
        WriteLog(plan.WorkDir(), line);
    if (!plan.ServesX64Ide())
        return;
    WriteLog(plan.WorkDir(),
             "64-bit IDE: " + DisplayPath(X64IdeProgram(plan.Choice.SysProps.RootDir)) +
                 "; design-time packages are built for it and registered under " +
                 RootKeyName(TRootKey::CurrentUser) + "\\" + plan.Choice.SysProps.KnownPackagesKey);
}

// The folder box that the choices need and that is empty, with what the user
// is asked; nothing when all are filled.
std::optional<TRunStoppedAtFolderBox> EmptyFolderBox(const RecompileRequest& choice) {
    const struct {
        bool Empty;
        FolderBox Box;
        const char* Message;
    } boxes[] = {
        {choice.TeeAddOn && choice.TeePath.empty(), FolderBox::TeeChart,
         "Please fill in the TeeChart path"},
        {choice.UseTabrix && choice.TabrixPath.empty(), FolderBox::Tabrix,
         "Please fill in the Tabrix path"},
        {choice.UseMacrolet && choice.MacroletPath.empty(), FolderBox::Macrolet,
         "Please fill in the Macrolet path"},
    };
    for (const auto& box : boxes)
        if (box.Empty)
            return TRunStoppedAtFolderBox{box.Box, box.Message};
    return std::nullopt;
}

// The resource compiler's results are not looked at: the copy steps take the
// language units whatever it did. It is started directly, as the compilers are.
// The resources depend on the language alone: a later target of a run over
// several takes those that an earlier one compiled.
void CompileLanguageResources(const TRunPlan& plan, TSharedRunWork* shared) {
    const std::string& workDir = plan.WorkDir();
    const std::string folder = workDir + "RES\\" + plan.Choice.Language;
    SetCurrentFolder(folder);
    if (shared && shared->ResourcesCompiled(plan.Choice.Language))
        return;
    const std::string program = workDir + "RES\\tbcc.exe";
    for (const char* input : {"pvxrcDesgn.xml", "pvxrcStrings.xml", "pvxrcExports.xml"})
        RunProgramAndWait(
            {program, "\"" + program + "\" " + input, folder, workDir + ProgramOutputFileName});
    if (shared)
        shared->MarkResourcesCompiled(plan.Choice.Language);
}

// Runs the plan's steps; the compile steps' results go into the outcome.
void RunSteps(const TRunPlan& plan, TIdeChanges& changes, TRunEvents& events,
              TRunOutcome& outcome) {
    if (plan.PackagesChosen)
        LogDelivery(plan);
    for (const TRunStep& step : plan.Steps) {
        if (const auto* copy = std::get_if<TCopyStep>(&step))
            CopyAction(*copy, plan.WorkDir());
        else if (const auto* remove = std::get_if<TDeleteStep>(&step))
            DeleteAction(*remove, plan.WorkDir());
        else
            outcome.Packages.push_back(
                CompileAction(std::get<TCompileStep>(step), plan, changes, events));
    }
}

// How the packages of a run that got through them all came out.
TRunEnding PackagesEnd(const TRunPlan& plan, const TRunOutcome& outcome) {
    if (outcome.Count(TCompileResult::NotCompiled) + outcome.Count(TCompileResult::NotDelivered) >
        0)
        return TRunSomeFailed{};
    if (plan.PackagesChosen && outcome.Attempted() == 0)
        return TRunNothingCompiled{};
    return TRunCompleted{};
}

// Whether the IDE will load what the run delivered, before the run commits:
// a package that will not load fails the run as one that did not compile.
void CheckDeliveredPackagesLoad(const TRunPlan& plan, TRunEvents& events, TRunOutcome& outcome) {
    std::vector<TDeliveredPackage> delivered;
    for (const TPackageResult& package : outcome.Packages)
        if (!package.Delivered.empty())
            delivered.push_back({package.Delivered, package.SystemCopy});
    outcome.Load = CheckRunLoad(plan, delivered, SystemLoadMachine(plan.Choice.SystemDir), events);
    if (outcome.Load && !outcome.Load->Passed())
        outcome.Ending = TRunSomeFailed{};
}

// The part of a run that may change the IDE's state. Its end decides whether
// the changes stand.
void RunChangingTheIde(const TRunPlan& plan, TIdeChanges& changes, TRunEvents& events,
                       TSharedRunWork* shared, TRunOutcome& outcome) {
    outcome.LibraryFolder = plan.LibraryFolder();
    PrepareLibraryFolder(plan);
    WriteLogHeader(plan, std::time(nullptr), shared);
    outcome.RunLog = plan.WorkDir() + RunLogFileName;
    {
        const GuardedSection section(plan.WorkDir());
        CompileLanguageResources(plan, shared);
        RunSteps(plan, changes, events, outcome);
    }
    outcome.Ending = PackagesEnd(plan, outcome);
    if (outcome.End() == TRunEnd::Completed)
        CheckDeliveredPackagesLoad(plan, events, outcome);
    if (outcome.End() == TRunEnd::NothingCompiled)
        WriteLog(plan.WorkDir(), NoPackageCompiledLine);
    // Installing is the user's consent to change the IDE's registry.
    if (outcome.End() == TRunEnd::Completed && plan.Choice.InstallPackages &&
        outcome.Count(TCompileResult::Compiled) > 0)
        events.LibraryPathSet(AddToLibraryPath(plan.WorkDir(), plan.Choice.SysProps.LibraryKey,
                                               plan.LibraryFolder(), changes));
}

// Undoes the run's changes. Should that fail, the run ends with an error
// that says what could not be restored, after the error that ended it, if any.
void RollBack(TIdeChanges& changes, const std::string& workDir, TRunOutcome& outcome) {
    try {
        outcome.Restored = changes.RollBack();
        outcome.Ide = TIdeState::RolledBack;
    } catch (const Exception& rollBackError) {
        const std::string message = outcome.Error()
                                        ? outcome.StopMessage() + "\r\n" + rollBackError.Message()
                                        : rollBackError.Message();
        outcome.Ending = TRunFailed{std::make_exception_ptr(Exception(message)), message};
        outcome.Ide = TIdeState::NotRestored;
        return;
    }
    if (outcome.Restored.Any())
        WriteLog(workDir, RestoredAfterRunLine(outcome.Restored));
}

// Keeps the changes of a run that completed; undoes those of any other. An
// error that ended the run before it changed anything leaves the IDE as it was.
void Settle(TIdeChanges& changes, const std::string& workDir, TRunOutcome& outcome) {
    if (outcome.Error() && !changes.Changed())
        return;
    if (outcome.End() != TRunEnd::Completed) {
        RollBack(changes, workDir, outcome);
        return;
    }
    if (!changes.Changed())
        return;
    try {
        changes.Commit();
        outcome.Ide = TIdeState::Committed;
    } catch (const Exception&) {
        // Its journal stays: the next start takes the run's changes back.
        outcome.Ending = EndingOf(std::current_exception());
        outcome.Ide = TIdeState::NotCommitted;
    }
}

TRunOutcome Run(const RecompileRequest& request, TRunEvents& events, TSharedRunWork* shared,
                TIdeStore& store) {
    TRunOutcome outcome;
    try {
        const TRunPlan plan = MakeRunPlan(request);
        CheckBeforeRun(plan);
        // The folder boxes depend on the choice alone: a stop at one writes nothing.
        if (std::optional<TRunStoppedAtFolderBox> empty = EmptyFolderBox(plan.Choice)) {
            outcome.Ending = std::move(*empty);
            return outcome;
        }
        const std::unique_ptr<TFileLock> installationLock =
            HoldInstallation(plan.WorkDir(), shared);
        const std::unique_ptr<TFileLock> ideLock =
            LockIde(IdeLockPath(plan.Choice.SysProps), plan.Choice.CompilerTitle);
        TIdeChanges changes(plan.WorkDir(), store);
        try {
            RunChangingTheIde(plan, changes, events, shared, outcome);
        } catch (const Exception&) {
            outcome.Ending = EndingOf(std::current_exception());
        }
        Settle(changes, plan.WorkDir(), outcome);
    } catch (const Exception&) {
        outcome.Ending = EndingOf(std::current_exception());
    }
    events.RunEnded(outcome);
    return outcome;
}

} // namespace

TRunOutcome RunRecompile(const RecompileRequest& request, TRunEvents& events) {
    return Run(request, events, nullptr, *NewRealIdeStore());
}

TRunOutcome RunRecompileOn(const RecompileRequest& request, TRunEvents& events, TIdeStore& store) {
    return Run(request, events, nullptr, store);
}

TRunOutcome RunRecompileTarget(const RecompileRequest& request, TRunEvents& events,
                               TSharedRunWork& shared) {
    return Run(request, events, &shared, *NewRealIdeStore());
}
