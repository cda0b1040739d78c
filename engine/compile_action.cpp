#include "engine/compile_action.h"

#include "engine/package_registration.h"
#include "engine/run_log.h"
#include "util/console_streams.h"
#include "util/errors.h"
#include "util/exec.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/text.h"

namespace {

// --- The compiler's call and its messages ---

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

// Starts the compiler as the process itself, no command interpreter between:
// no code page, quoting or '%' of a batch file comes into play.
TExecOutcome RunCompiler(const TRunPlan& plan, const std::string& file) {
    const std::string& workDir = plan.WorkDir();
    const std::string folder = CompilerFolder(plan.Choice, file);
    const std::string commandLine = CompilerCommandLine(plan.Choice, file);
    WriteLog(workDir, " Execute in " + DisplayPath(folder) + ": " + commandLine);
    const TExecOutcome outcome =
        RunProgramAndWait({plan.Compiler, commandLine, folder, workDir + ProgramOutputFileName});
    WriteLog(workDir, " Adding compile log");
    AppendCompileLog(workDir);
    return outcome;
}

bool Contains(const std::string& line, const char* word) {
    return line.find(word) != std::string::npos;
}

// Reports the messages; Clean when no error line was found.
TCompileLogScan ReportMessages(const std::string& output, const std::string& prefix,
                               TRunEvents& events) {
    TCompileLogScan scan;
    for (const std::string& line : SplitLines(output)) {
        if (Contains(line, "Error:") || Contains(line, "Fatal:")) {
            events.CompilerLine(prefix + " error: " + line);
            scan.Clean = false;
            return scan;
        }
        if (Contains(line, "Warning:") || Contains(line, "Hint:"))
            events.CompilerLine(prefix + " hint: " + line);
        if (line.find_first_not_of(" \t") != std::string::npos)
            scan.LastLine = line;
    }
    return scan;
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

// What went wrong when the compiler started and did not end well, with no
// error line of its own: its last line says most, else its exit status.
std::string CompileFailure(const TExecOutcome& outcome, const std::string& lastLine) {
    if (!outcome.Ended)
        return "the compile did not end";
    if (!lastLine.empty())
        return lastLine;
    return "the compile ended with exit status " + std::to_string(outcome.ExitCode);
}

// False, after telling the events and the run log, when the compiler did
// not compile the package.
bool CompilerSucceeded(const TExecOutcome& outcome, const TCompileLogScan& scan,
                       const TRunPlan& plan, const std::string& prefix, TRunEvents& events) {
    if (!outcome.Started) {
        const std::string line =
            "Cannot start the compiler " + DisplayPath(plan.Compiler) + ": " + outcome.FailureText;
        WriteLog(plan.WorkDir(), line);
        events.Line(line);
        return false;
    }
    if (!scan.Clean)
        return false;
    if (outcome.Succeeded())
        return true;
    const std::string failure = CompileFailure(outcome, scan.LastLine);
    WriteLog(plan.WorkDir(), " Compile failed: " + failure);
    events.CompilerLine(prefix + " error: " + failure);
    return false;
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
// the events and log that hear of a file that could not go.
struct Delivery {
    const TRunPlan& Plan;
    TIdeChanges& Changes;
    TRunEvents& Events;

    // Replaces one file in the IDE's folders with a package output. False
    // when the target's folder is missing or the copy failed; the old file
    // then stays, and the events and the run log hear which file and why.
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
        Events.Line(line);
        return false;
    }
};

// What became of a compiled package's delivery.
struct PackageDelivery {
    bool Failed = false;    // a file could not be delivered
    std::string Delivered;  // where the BPL is for the IDE; empty when not delivered
    std::string SystemCopy; // its copy in the system folder or "Bin64"; empty when none
    std::string Registered; // the path registered; empty when none was
    std::vector<std::string> RegistrationLines; // none when no registration took place
};

// Copies the package's BPL, and its DCP when this compile wrote one, to the
// IDE's output folders, the BPL also to the system folder (x64: "Bin64") when
// the action asks for it. Only this package's files go: others in the folder
// may be left from older builds. Stops at the first file that cannot be
// delivered. Records where the package is for the IDE, and its copy.
bool DeliverOutputs(const TCompileStep& step, const Delivery& deliver, const OutputsBefore& outputs,
                    PackageDelivery& delivery) {
    const TPackageFolders& folders = deliver.Plan.PackageFolders.Folders;
    std::string& packagePath = delivery.Delivered;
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
    delivery.SystemCopy = *target;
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
    PackageDelivery delivery;
    if (!DeliverOutputs(step, deliver, outputs, delivery))
        return {true, {}, {}, {}, {}};
    if (!deliver.Plan.Registers(step))
        return delivery;
    delivery.Registered = delivery.Delivered;
    delivery.RegistrationLines =
        RegisterPackage(workDir, deliver.Plan.Choice.SysProps.KnownPackagesKey, delivery.Delivered,
                        step.Description, deliver.Changes);
    return delivery;
}

} // namespace

std::string CompilerFolder(const RecompileRequest& request, const std::string& file) {
    std::string folder = FolderPart(request.WorkDir + file);
    // A drive's root keeps its backslash: "C:" alone names another folder.
    if (folder.size() > 1 && folder.ends_with('\\') && !folder.ends_with(":\\"))
        folder.pop_back();
    return folder;
}

std::string CompilerCommandLine(const RecompileRequest& request, const std::string& file) {
    std::string text = Quoted(CompilerPath(request));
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

TCompileLogScan ScanCompileLog(const std::string& workDir, const std::string& prefix,
                               TRunEvents& events) {
    const std::string logPath = workDir + ProgramOutputFileName;
    const TCompileLogScan scan =
        ReportMessages(ConsoleOutputText(ReadFileBytes(logPath)), prefix, events);
    RemoveFile(logPath);
    return scan;
}

TPackageResult CompileAction(const TCompileStep& step, const TRunPlan& plan, TIdeChanges& changes,
                             TRunEvents& events) {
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
    const OutputsBefore outputs(ChangeExtension(workDir + file, ".bpl"));
    const TExecOutcome outcome = RunCompiler(plan, file);
    const bool compiled = CompilerSucceeded(outcome, ScanCompileLog(workDir, step.Compiler, events),
                                            plan, step.Compiler, events);

    const PackageDelivery delivery =
        DeliverPackage(step, Delivery{plan, changes, events}, outputs, compiled);
    result.Result = !compiled         ? TCompileResult::NotCompiled
                    : delivery.Failed ? TCompileResult::NotDelivered
                                      : TCompileResult::Compiled;
    result.Registered = delivery.Registered;
    result.Delivered = delivery.Delivered;
    result.SystemCopy = delivery.SystemCopy;
    events.PackageEnded(result, delivery.RegistrationLines);
    return result;
}
