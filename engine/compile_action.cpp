#include "engine/compile_action.h"

#include "engine/package_registration.h"
#include "engine/run_log.h"
#include "util/errors.h"
#include "util/exec.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/text.h"

namespace {

// --- The batch file and the compiler's messages ---

std::string Quoted(const std::string& text) {
    return '"' + text + '"';
}

// One search list serves as unit, include and resource path; empty when no
// path is set at all.
std::string SearchPathOptions(const RecompileRequest& request) {
    if (request.TeePath.empty() && request.TabrixPath.empty() && request.MacroletPath.empty())
        return {};
    const std::string paths =
        Quoted(request.TeePath + ';' + request.TabrixPath + ';' + request.MacroletPath);
    return " -U" + paths + " -I" + paths + " -R" + paths;
}

TExecOutcome RunBatch(const std::string& workDir, const std::string& commandText) {
    WriteLog(workDir, " Execute: " + commandText);
    const std::string batchFile = workDir + "run.bat";
    ReplaceFileBytes(batchFile, commandText);
    // The runner redirects; the batch text holds no redirection of its own.
    const TExecOutcome outcome = ExecAndWait('"' + batchFile + '"', workDir + "log.txt");
    RemoveFile(batchFile);
    WriteLog(workDir, " Adding compile log");
    AppendCompileLog(workDir);
    return outcome;
}

bool Contains(const std::string& line, const char* word) {
    return line.find(word) != std::string::npos;
}

// True when no error line was found.
bool ReportMessages(const std::string& output, const std::string& prefix, RecompileHost& host) {
    for (const std::string& line : SplitLines(output)) {
        if (Contains(line, "Error:") || Contains(line, "Fatal:")) {
            host.AddMessage(prefix + " error: " + line);
            return false;
        }
        if (Contains(line, "Warning:") || Contains(line, "Hint:"))
            host.AddMessage(prefix + " hint: " + line);
    }
    return true;
}

// --- Whether the action compiles ---

// Logs and returns false when the step's platform rules the run's out.
bool SuitsPlatform(const TCompileStep& step, const TRunPlan& plan) {
    if (plan.Builds(step))
        return true;
    WriteLog(plan.WorkDir(), plan.Target() == Platform::X64 ? " x32 package in x64 compiler"
                                                            : " x64 package in x32 compiler");
    return false;
}

// What went wrong when the batch file did not end well, for the pane and the log.
std::string BatchFailure(const TExecOutcome& outcome, const std::string& compiler) {
    if (!FileExists(compiler))
        return "the compiler was not found: " + DisplayPath(compiler);
    if (!outcome.Started)
        return "run.bat could not be started";
    if (!outcome.Ended)
        return "the compile did not end";
    return "the compile ended with exit status " + std::to_string(outcome.ExitCode);
}

// --- Delivery and registration ---

// The package's outputs as they were before the compile. An output counts as
// this compile's when it was absent then or has changed since: file times say
// nothing against the local clock on a file server with another clock, or on a
// file system with coarse time steps.
struct OutputsBefore {
    std::string Bpl;
    std::string Dcp;
    FileState BplState;
    FileState DcpState;

    explicit OutputsBefore(const std::string& bpl)
        : Bpl(bpl), Dcp(ChangeExtension(bpl, ".dcp")), BplState(ReadFileState(Bpl)),
          DcpState(ReadFileState(Dcp)) {}

    bool BplIsNew() const { return IsNew(Bpl, BplState); }
    bool DcpIsNew() const { return IsNew(Dcp, DcpState); }

  private:
    static bool IsNew(const std::string& path, const FileState& before) {
        const FileState now = ReadFileState(path);
        return now.Exists && now != before;
    }
};

void CreateMissingFolder(const std::string& folder) {
    if (!IsDirectory(folder))
        CreateFolder(folder);
}

// Creates the IDE's missing output folders. False when one cannot be created
// (its parent is missing, say): the package then stays where the compiler put
// it, and the IDE is told that place.
bool OutputFoldersReady(const TPackageFolders& folders) {
    try {
        CreateMissingFolder(folders.BplDir);
        CreateMissingFolder(folders.DcpDir);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}

// A package's way into the IDE's folders: the run's one writer of them, and
// the pane and log that hear of a file that could not go.
struct Delivery {
    const TRunPlan& Plan;
    TIdeChanges& Changes;
    RecompileHost& Host;

    // Replaces one file in the IDE's folders with a package output. False
    // when the target's folder is missing or the copy failed; the old file
    // then stays, and the pane and the run log say which file and why.
    bool File(const std::string& source, const std::string& target) const {
        std::string folder = FolderPart(target);
        std::string reason;
        if (!IsDirectory(folder)) {
            folder.pop_back(); // its delimiter
            reason = "the folder " + DisplayPath(folder) + " does not exist";
        } else {
            try {
                Changes.CopyFile(source, target);
                return true;
            } catch (const EFileError& error) {
                reason = error.Message();
            }
        }
        const std::string line = "Cannot deliver " + DisplayPath(target) + ": " + reason;
        WriteLog(Plan.WorkDir(), line);
        Host.AddMessage(line);
        return false;
    }
};

// What became of a compiled package's delivery.
struct PackageDelivery {
    bool Failed = false;          // a file could not be delivered
    std::string Registered;       // the path registered; empty when none was
    std::string RegistrationLine; // empty when no registration took place
};

// Copies the package's BPL, and its DCP when this compile wrote one, to the
// IDE's output folders, the BPL also to the system folder (x64: "Bin64") when
// the action asks for it. Only this package's files go: others in the folder
// may be left from older builds. Stops at the first file that cannot be
// delivered. `packagePath` becomes where the package is for the IDE.
bool DeliverOutputs(const TCompileStep& step, const Delivery& deliver, const OutputsBefore& outputs,
                    std::string& packagePath) {
    const TPackageFolders& folders = deliver.Plan.PackageFolders.Folders;
    packagePath = outputs.Bpl;
    if (OutputFoldersReady(folders)) {
        packagePath = JoinPath(folders.BplDir, NamePart(outputs.Bpl));
        if (!deliver.File(outputs.Bpl, packagePath))
            return false;
        if (outputs.DcpIsNew() &&
            !deliver.File(outputs.Dcp, JoinPath(folders.DcpDir, NamePart(outputs.Dcp))))
            return false;
    }
    WriteLog(deliver.Plan.WorkDir(), "Created BPL file: " + DisplayPath(packagePath));
    const std::optional<std::string> target = deliver.Plan.SystemFolderTarget(step);
    if (!target)
        return true;
    if (!deliver.File(outputs.Bpl, *target))
        return false;
    WriteLog(deliver.Plan.WorkDir(),
             "CopyFile " + DisplayPath(outputs.Bpl) + " to " + DisplayPath(*target));
    return true;
}

// Delivers and registers the package's BPL when this compile wrote it and the
// package compiled. A package that did not compile goes nowhere: its BPL may
// be half made, and the user's working copies must stay. A package that could
// not be delivered whole is not registered either.
PackageDelivery DeliverPackage(const TCompileStep& step, const Delivery& deliver,
                               const OutputsBefore& outputs, bool compiled) {
    const std::string& workDir = deliver.Plan.WorkDir();
    if (!compiled) {
        WriteLog(workDir, "Package not delivered, it did not compile: " + DisplayPath(outputs.Bpl));
        return {};
    }
    if (!FileExists(outputs.Bpl))
        return {};
    if (!outputs.BplIsNew()) {
        WriteLog(workDir, "BPL file not delivered, it is older than this compile: " +
                              DisplayPath(outputs.Bpl));
        return {};
    }
    std::string packagePath;
    if (!DeliverOutputs(step, deliver, outputs, packagePath))
        return {true, {}, {}};
    if (!deliver.Plan.Registers(step))
        return {};
    return {false, packagePath,
            RegisterPackage(workDir, deliver.Plan.Choice.SysProps.KnownPackagesKey, packagePath,
                            step.Description, deliver.Changes)};
}

// The end of the package's line in the pane, after its source's name.
const char* ResultLineEnd(TCompileResult result) {
    switch (result) {
    case TCompileResult::NotCompiled:
        return NotCompiledMark;
    case TCompileResult::NotDelivered:
        return NotDeliveredMark;
    default:
        return " compiled";
    }
}

} // namespace

std::string CompileCommandText(const RecompileRequest& request, const std::string& file) {
    std::string text = "cd /d " + Quoted(FolderPart(request.WorkDir + file)) + "\r\n";
    text += Quoted(CompilerPath(request));
    text += ' ' + NamePart(file);
    text += " -B -M -Z";
    if (!request.DebugInfo)
        text += " -$D-";
    text += " -JPHNE -JL";
    text += " -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee";
    text += SearchPathOptions(request);
    text += " -D" + request.TeeName;
    return text;
}

bool ScanCompileLog(const std::string& workDir, const std::string& prefix, RecompileHost& host) {
    const std::string logPath = workDir + "log.txt";
    const bool compiled = ReportMessages(ReadFileBytes(logPath), prefix, host);
    RemoveFile(logPath);
    return compiled;
}

TPackageResult CompileAction(const TCompileStep& step, const TRunPlan& plan, TIdeChanges& changes,
                             RecompileHost& host) {
    const std::string& workDir = plan.WorkDir();
    const std::string& file = step.File;
    TPackageResult result;
    result.Source = NamePart(file);
    WriteLog(workDir, " Compile package: " + DisplayPath(workDir + file));
    if (!FileExists(workDir + file)) {
        WriteLog(workDir, " Not exists file: " + DisplayPath(workDir + file));
        return result;
    }
    if (!SuitsPlatform(step, plan))
        return result;
    // The script's compiler number is only checked, never used.
    StrToInt(step.CompilerVersion);

    const OutputsBefore outputs(ChangeExtension(workDir + file, ".bpl"));
    const TExecOutcome outcome = RunBatch(workDir, CompileCommandText(plan.Choice, file));
    bool compiled = ScanCompileLog(workDir, step.Compiler, host);
    if (compiled && !outcome.Succeeded()) {
        const std::string failure = BatchFailure(outcome, plan.Compiler);
        WriteLog(workDir, " Compile failed: " + failure);
        host.AddMessage(step.Compiler + " error: " + failure);
        compiled = false;
    }

    const PackageDelivery delivery =
        DeliverPackage(step, Delivery{plan, changes, host}, outputs, compiled);
    result.Result = !compiled         ? TCompileResult::NotCompiled
                    : delivery.Failed ? TCompileResult::NotDelivered
                                      : TCompileResult::Compiled;
    result.Registered = delivery.Registered;
    host.AddMessage(result.Source + ResultLineEnd(result.Result));
    host.AddMessage(delivery.RegistrationLine);
    return result;
}
