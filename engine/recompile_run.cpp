#include "engine/recompile_run.h"

#include "engine/compile_action.h"
#include "engine/copy_delete_actions.h"
#include "engine/ide_programs.h"
#include "engine/library_switches.h"
#include "engine/local_date_time.h"
#include "engine/package_folders.h"
#include "engine/package_registration.h"
#include "engine/run_checks.h"
#include "engine/run_journal.h"
#include "engine/run_log.h"
#include "util/errors.h"
#include "util/exec.h"
#include "util/file_lock.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/registry.h"
#include "util/text.h"

#include <ctime>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Runs share "recompile.log", "log.txt", "run.bat" and the current folder, and
// the window keeps handling its messages while a run waits for a compiler, so
// a second run could otherwise start inside the first.
class SingleRun {
  public:
    SingleRun() {
        if (Running)
            throw Exception("A recompile is already running; wait until it has ended");
        Running = true;
    }
    ~SingleRun() { Running = false; }
    SingleRun(const SingleRun&) = delete;
    SingleRun& operator=(const SingleRun&) = delete;

  private:
    static inline bool Running = false;
};

// One run at a time per installation, also from programs started apart: runs
// on one folder would spoil each other's working files and the run log.
std::unique_ptr<TFileLock> LockInstallation(const std::string& workDir) {
    TLockAttempt attempt = TryLockFile(workDir + RunLockFileName);
    if (!attempt.Lock) {
        std::string folder = DisplayPath(workDir);
        if (folder.size() > 1 && (folder.ends_with('/') || folder.ends_with('\\')))
            folder.pop_back();
        throw Exception("Another recompile is running in " + folder + " (process " +
                        std::to_string(attempt.Holder) + ")");
    }
    return std::move(attempt.Lock);
}

// Sets the current folder back to WorkDir and the cursor to the default on
// every way out of the run's guarded section.
class GuardedSection {
  public:
    GuardedSection(const RecompileRequest& request, RecompileHost& host)
        : Request(request), Host(host) {
        Host.SetBusy(true);
    }
    ~GuardedSection() {
        try {
            SetCurrentFolder(Request.WorkDir);
        } catch (const Exception&) {
            // The library folder held the run log a moment ago; should it be gone
            // now, the error that ended the run matters more than this one.
        }
        Host.SetBusy(false);
    }
    GuardedSection(const GuardedSection&) = delete;
    GuardedSection& operator=(const GuardedSection&) = delete;

  private:
    const RecompileRequest& Request;
    RecompileHost& Host;
};

void PrepareLibrary(const RecompileRequest& request) {
    const std::string& workDir = request.WorkDir;
    const std::string libFolder = workDir + request.LibDir;
    if (!IsDirectory(libFolder))
        CreateFolder(libFolder);
    for (const std::string& includeFile :
         {workDir + "Source\\pvx.inc", workDir + "Source\\ChartPack\\pvxTee.inc",
          libFolder + "\\pvx.inc", libFolder + "\\pvxTee.inc"})
        SwitchDefines(includeFile, request);
}

// The version file of the sources, else that of the library folder.
std::string LibraryVersionText(const RecompileRequest& request) {
    for (const std::string& path : {request.WorkDir + "Source\\pvxVersion.inc",
                                    request.WorkDir + request.LibDir + "\\pvxVersion.inc"})
        if (FileExists(path))
            return ReadLibraryVersion(path);
    return MissingLibraryVersion;
}

// The run log's header: the moment of the run, the IDE and platform, the
// program's and the library's version, the edition and the settings. It
// replaces the previous run's log.
void WriteLogHeader(const RecompileRequest& request, std::time_t now) {
    const std::string& workDir = request.WorkDir;
    std::vector<std::string> lines{
        LocalDateTimeText(now),
        "Compiler: " + request.CompilerTitle + RowOf(request.TargetPlatform).LogSuffix,
        "Recompile version " + request.VersionText,
        "Vantrel FMX version: " + LibraryVersionText(request),
        "Vantrel FMX edition " + request.Edition,
        "Settings:",
    };
    if (request.UseTee)
        lines.push_back("  " + request.TeeName);
    if (request.TeeAddOn)
        lines.push_back("  TeeChart library: " + DisplayPath(request.TeePath));
    if (request.UseMacrolet) {
        lines.emplace_back("  Macrolet");
        lines.push_back("  Macrolet library: " + DisplayPath(request.MacroletPath));
    }
    if (request.UseTabrix) {
        lines.emplace_back("  Tabrix 4");
        lines.push_back("  Tabrix 4 library: " + DisplayPath(request.TabrixPath));
    }
    lines.push_back("  WorkDir: " + DisplayPath(workDir));
    StartLog(workDir, lines);
}

// The request with the IDE's own package folders in place of the defaults;
// the log says which folders the packages go to and why a setting was passed over.
RecompileRequest WithIdePackageFolders(const RecompileRequest& request) {
    const TResolvedPackageFolders resolved =
        ResolvePackageFolders(request.SysProps, request.TargetPlatform);
    for (const std::string& line : resolved.LogLines)
        WriteLog(request.WorkDir, line);
    RecompileRequest delivering = request;
    delivering.SysProps.BplDir = resolved.Folders.BplDir;
    delivering.SysProps.DcpDir = resolved.Folders.DcpDir;
    return delivering;
}

// Why an x64 run builds design-time packages, which it otherwise leaves out.
void LogX64Ide(const RecompileRequest& request) {
    if (!request.ForX64Ide())
        return;
    WriteLog(request.WorkDir,
             "64-bit IDE: " + DisplayPath(X64IdeProgram(request.SysProps.RootDir)) +
                 "; design-time packages are built for it and registered under " +
                 RootKeyName(TRootKey::CurrentUser) + "\\" + request.SysProps.KnownPackagesKey);
}

// False, after telling the user, when a folder box that the choices need is empty.
bool FolderBoxesFilled(const RecompileRequest& request, RecompileHost& host) {
    const struct {
        bool Needed;
        FolderBox Box;
        const char* Message;
    } boxes[] = {
        {request.TeeAddOn && request.TeePath.empty(), FolderBox::TeeChart,
         "Please fill in the TeeChart path"},
        {request.UseTabrix && request.TabrixPath.empty(), FolderBox::Tabrix,
         "Please fill in the Tabrix path"},
        {request.UseMacrolet && request.MacroletPath.empty(), FolderBox::Macrolet,
         "Please fill in the Macrolet path"},
    };
    for (const auto& box : boxes) {
        if (box.Needed) {
            host.ShowError(box.Message);
            host.FocusFolderBox(box.Box);
            return false;
        }
    }
    return true;
}

// The resource compiler's results are not looked at: the copy actions take the
// language units whatever it did.
void CompileLanguageResources(const RecompileRequest& request) {
    SetCurrentFolder(request.WorkDir + "RES\\" + request.Language);
    for (const char* input : {"pvxrcDesgn.xml", "pvxrcStrings.xml", "pvxrcExports.xml"})
        ExecAndWait("\"" + request.WorkDir + "RES\\tbcc.exe\" " + input,
                    request.WorkDir + "log.txt");
}

// What the compile actions of a run's chosen groups came to.
struct PackageTally {
    bool GroupsChosen = false;
    int Compiled = 0;
    int Failed = 0; // did not compile, or could not be delivered

    bool NothingCompiled() const { return GroupsChosen && Compiled + Failed == 0; }
    bool AllCompiled() const { return Compiled > 0 && Failed == 0; }
};

PackageTally RunChosenGroups(TtbxXMLItem& root, const RecompileRequest& chosen,
                             RecompileHost& host) {
    PackageTally tally;
    const std::vector<std::string> groups = ChosenGroups(chosen);
    if (groups.empty())
        return tally;
    tally.GroupsChosen = true;
    const RecompileRequest request = WithIdePackageFolders(chosen);
    LogX64Ide(request);
    const ActionHandlers handlers =
        RunActionHandlers(request, [&request, &host, &tally](const TtbxXMLItem& action) {
            const TCompileResult result = CompileAction(action, request, host);
            tally.Compiled += result == TCompileResult::Compiled;
            tally.Failed +=
                result == TCompileResult::NotCompiled || result == TCompileResult::NotDelivered;
        });
    for (const std::string& group : groups)
        RunGroup(*root.FindOrAdd(group), handlers);
    return tally;
}

// The run's packages when it got through them all; nothing when it stopped
// at an empty folder box.
std::optional<PackageTally>
RunGuardedSection(TtbxXMLDocument& script, const RecompileRequest& request, RecompileHost& host) {
    const GuardedSection section(request, host);
    if (!FolderBoxesFilled(request, host))
        return std::nullopt;
    CompileLanguageResources(request);
    return RunChosenGroups(*script.Root(), request, host);
}

const ActionHandler* HandlerFor(const TtbxXMLItem& action, const ActionHandlers& handlers) {
    const std::string name = LowerCaseAscii(action.GetAttr("name"));
    if (name == "copy")
        return &handlers.Copy;
    if (name == "delete")
        return &handlers.Delete;
    if (name == "compile")
        return &handlers.Compile;
    return nullptr;
}

// How the part of a run that may change the IDE's state ended, which decides
// whether its changes stand and what the pane says last.
enum class TRunEnd { StoppedAtFolderBox, NothingCompiled, SomeNotCompiled, Completed };

TRunEnd RunChangingTheIde(TtbxXMLDocument& script, const RecompileRequest& request,
                          RecompileHost& host) {
    PrepareLibrary(request);
    WriteLogHeader(request, std::time(nullptr));

    const std::optional<PackageTally> packages = RunGuardedSection(script, request, host);
    if (!packages)
        return TRunEnd::StoppedAtFolderBox;
    if (packages->NothingCompiled())
        return TRunEnd::NothingCompiled;
    if (packages->Failed > 0)
        return TRunEnd::SomeNotCompiled;
    // Installing is the user's consent to change the IDE's registry.
    if (request.InstallPackages && packages->AllCompiled())
        host.AddMessage(AddToLibraryPath(request.WorkDir, request.SysProps.LibraryKey,
                                         request.WorkDir + request.LibDir));
    return TRunEnd::Completed;
}

void ReportRollBack(const TRestoredCount& count, const std::string& workDir, RecompileHost& host) {
    if (count.Files + count.RegistryValues == 0)
        return;
    const std::string line = RestoredAfterRunLine(count);
    host.AddMessage(line);
    WriteLog(workDir, line);
}

// The error that ended the run passes on; should the roll-back fail too, the
// error says both.
void RollBackAfterError(TRunJournal& journal, const Exception& error, const std::string& workDir,
                        RecompileHost& host) {
    try {
        ReportRollBack(journal.RollBack(), workDir, host);
    } catch (const Exception& rollBackError) {
        throw Exception(error.Message() + "\r\n" + rollBackError.Message());
    }
}

std::string LibraryFolderInformation(const RecompileRequest& request) {
    return "Recompiled files are in the\r\n\"" + DisplayPath(request.WorkDir + request.LibDir) +
           "\" folder.\r\n\r\nBe sure that your Delphi/BCB Library path is set up correctly.";
}

} // namespace

void RunRecompile(const RecompileRequest& chosen, RecompileHost& host) {
    const SingleRun singleRun;
    RecompileRequest request = chosen;
    request.X64Ide = HasX64Ide(request.SysProps.RootDir);
    CheckBatchSettings(request);
    // One expanded script serves the checks and the run.
    TtbxXMLDocument script;
    LoadScript(script, ActionScript);
    ExpandMacros(*script.Root(), request);
    CheckBeforeRun(request, *script.Root());
    const std::unique_ptr<TFileLock> installationLock = LockInstallation(request.WorkDir);

    TRunJournal journal(request.WorkDir);
    const TJournalScope journalScope(journal);
    TRunEnd end = TRunEnd::StoppedAtFolderBox;
    try {
        end = RunChangingTheIde(script, request, host);
    } catch (const Exception& error) {
        RollBackAfterError(journal, error, request.WorkDir, host);
        throw;
    }
    if (end == TRunEnd::Completed || end == TRunEnd::StoppedAtFolderBox)
        journal.Commit();
    else
        ReportRollBack(journal.RollBack(), request.WorkDir, host);

    if (end == TRunEnd::StoppedAtFolderBox)
        return;
    if (end == TRunEnd::NothingCompiled) {
        WriteLog(request.WorkDir, NoPackageCompiledLine);
        host.AddMessage(NoPackageCompiledLine);
        return;
    }
    host.AddMessage("Done");
    if (request.Visible)
        host.ShowInformation(LibraryFolderInformation(request));
}

void LoadScript(TtbxXMLDocument& document, std::string_view text) {
    TtbxMemoryStream stream{std::string(text)};
    document.LoadFromStream(stream);
}

std::vector<std::string> ChosenGroups(const RecompileRequest& request) {
    const struct {
        bool Chosen;
        const char* Group;
    } groups[] = {
        {request.RecompileMainPack, "pvx"},
        {request.RecompileChartPack, "pvxc"},
        {request.RecompileExportPack, "pvxe"},
        {request.RecompileTabrixPack && request.UseTabrix, "pvxp"},
        {request.RecompileTabrixChartPack && request.UseTabrix, "pvxptee"},
    };
    std::vector<std::string> chosen;
    for (const auto& group : groups)
        if (group.Chosen)
            chosen.emplace_back(group.Group);
    return chosen;
}

ActionHandlers RunActionHandlers(const RecompileRequest& request, ActionHandler compile) {
    return {
        .Copy = [&request](const TtbxXMLItem& action) { CopyAction(action, request); },
        .Delete = [&request](const TtbxXMLItem& action) { DeleteAction(action, request); },
        .Compile = std::move(compile),
    };
}

void RunGroup(const TtbxXMLItem& group, const ActionHandlers& handlers) {
    const int count = group.Count(); // taken once, before any handler runs
    for (int index = 0; index < count; ++index) {
        const TtbxXMLItem& action = *group.Items(index);
        if (const ActionHandler* handler = HandlerFor(action, handlers))
            (*handler)(action);
    }
}
