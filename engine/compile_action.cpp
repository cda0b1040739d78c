#include "engine/compile_action.h"

#include "engine/package_registration.h"
#include "engine/run_journal.h"
#include "engine/run_log.h"
#include "util/errors.h"
#include "util/exec.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/text.h"

#include <charconv>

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

// Logs and returns false when the action's "x3264" rules the platform out.
bool SuitsPlatform(const std::string& x3264, const RecompileRequest& request) {
    if (BuiltOnPlatform(x3264, request))
        return true;
    WriteLog(request.WorkDir, request.TargetPlatform == Platform::X64
                                  ? " x32 package in x64 compiler"
                                  : " x64 package in x32 compiler");
    return false;
}

// The script's compiler number is only checked, never used.
void RequireInteger(const std::string& text) {
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] =
        std::from_chars(text.data() + (text.starts_with('+') ? 1 : 0), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        throw EConvertError("'" + text + "' is not a valid integer value");
}

// What went wrong when the batch file did not end well, for the pane and the log.
std::string BatchFailure(const TExecOutcome& outcome, const RecompileRequest& request) {
    const std::string compiler = CompilerPath(request);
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
bool OutputFoldersReady(const RecompileRequest& request) {
    try {
        CreateMissingFolder(request.SysProps.BplDir);
        CreateMissingFolder(request.SysProps.DcpDir);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}

// Replaces one file in the IDE's folders with a package output: the one place
// where a run changes a file there. False when the target's folder is missing
// or the copy failed; the old file then stays, and the pane and the run log
// say which file and why.
bool DeliverFile(const std::string& source, const std::string& target,
                 const RecompileRequest& request, RecompileHost& host) {
    std::string folder = FolderPart(target);
    std::string reason;
    if (!IsDirectory(folder)) {
        folder.pop_back(); // its delimiter
        reason = "the folder " + DisplayPath(folder) + " does not exist";
    } else {
        try {
            // The run's journal holds the old file first.
            RecordFileBeforeChange(target);
            CopyFileWhole(source, target);
            return true;
        } catch (const EFileError& error) {
            reason = error.Message();
        }
    }
    const std::string line = "Cannot deliver " + DisplayPath(target) + ": " + reason;
    WriteLog(request.WorkDir, line);
    host.AddMessage(line);
    return false;
}

// The 32-bit IDE takes the x32 design-time packages; the 64-bit IDE, where
// there is one, the x64 ones. No IDE loads OSX32 packages.
bool WantsRegistration(const TtbxXMLItem& action, const RecompileRequest& request) {
    const bool ideLoadsThem = request.TargetPlatform == Platform::X32 || request.ForX64Ide();
    return request.InstallPackages && action.GetAttr("install") == "yes" && ideLoadsThem;
}

// What became of a compiled package's delivery.
struct PackageDelivery {
    bool Failed = false;          // a file could not be delivered
    std::string RegistrationLine; // empty when no registration took place
};

// Copies the package's BPL, and its DCP when this compile wrote one, to the
// IDE's output folders, the BPL also to the system folder (x64: "Bin64") when
// the action asks for it. Only this package's files go: others in the folder
// may be left from older builds. Stops at the first file that cannot be
// delivered. `packagePath` becomes where the package is for the IDE.
bool DeliverOutputs(const TtbxXMLItem& action, const RecompileRequest& request,
                    const OutputsBefore& outputs, RecompileHost& host, std::string& packagePath) {
    packagePath = outputs.Bpl;
    if (OutputFoldersReady(request)) {
        packagePath = JoinPath(request.SysProps.BplDir, NamePart(outputs.Bpl));
        if (!DeliverFile(outputs.Bpl, packagePath, request, host))
            return false;
        if (outputs.DcpIsNew() &&
            !DeliverFile(outputs.Dcp, JoinPath(request.SysProps.DcpDir, NamePart(outputs.Dcp)),
                         request, host))
            return false;
    }
    WriteLog(request.WorkDir, "Created BPL file: " + DisplayPath(packagePath));
    if (action.GetAttr("bpltosysdir") != "yes")
        return true;
    const std::string target = SystemFolderTarget(NamePart(outputs.Bpl), request);
    if (!DeliverFile(outputs.Bpl, target, request, host))
        return false;
    WriteLog(request.WorkDir,
             "CopyFile " + DisplayPath(outputs.Bpl) + " to " + DisplayPath(target));
    return true;
}

// Delivers and registers the package's BPL when this compile wrote it and the
// package compiled. A package that did not compile goes nowhere: its BPL may
// be half made, and the user's working copies must stay. A package that could
// not be delivered whole is not registered either.
PackageDelivery DeliverPackage(const TtbxXMLItem& action, const RecompileRequest& request,
                               const OutputsBefore& outputs, bool compiled, RecompileHost& host) {
    const std::string& workDir = request.WorkDir;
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
    if (!DeliverOutputs(action, request, outputs, host, packagePath))
        return {true, {}};
    if (!WantsRegistration(action, request))
        return {};
    return {false, RegisterPackage(workDir, request.SysProps.KnownPackagesKey, packagePath,
                                   action.GetAttr("description"))};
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

bool BuiltOnPlatform(const std::string& x3264, const RecompileRequest& request) {
    const bool onX64 = request.TargetPlatform == Platform::X64;
    if (x3264 == "x32")
        return !onX64 || request.ForX64Ide();
    if (x3264 == "x64")
        return onX64;
    return true;
}

std::string SystemFolderTarget(const std::string& bplName, const RecompileRequest& request) {
    return request.TargetPlatform == Platform::X64
               ? request.SysProps.RootDir + "\\Bin64\\" + bplName
               : request.SystemDir + "\\" + bplName;
}

std::string CompilerPath(const RecompileRequest& request) {
    return request.SysProps.RootDir + "\\Bin\\" + RowOf(request.TargetPlatform).CompilerFile;
}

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

TCompileResult CompileAction(const TtbxXMLItem& action, const RecompileRequest& request,
                             RecompileHost& host) {
    const std::string& workDir = request.WorkDir;
    const std::string file = action.GetAttr("file");
    WriteLog(workDir, " Compile package: " + DisplayPath(workDir + file));
    if (!FileExists(workDir + file)) {
        WriteLog(workDir, " Not exists file: " + DisplayPath(workDir + file));
        return TCompileResult::Skipped;
    }
    if (!SuitsPlatform(action.GetAttr("x3264"), request))
        return TCompileResult::Skipped;

    const std::string prefix = LowerCaseAscii(action.GetAttr("compiler"));
    RequireInteger(action.GetAttr("compilerver"));

    const OutputsBefore outputs(ChangeExtension(workDir + file, ".bpl"));
    const TExecOutcome outcome = RunBatch(workDir, CompileCommandText(request, file));
    bool compiled = ScanCompileLog(workDir, prefix, host);
    if (compiled && !outcome.Succeeded()) {
        const std::string failure = BatchFailure(outcome, request);
        WriteLog(workDir, " Compile failed: " + failure);
        host.AddMessage(prefix + " error: " + failure);
        compiled = false;
    }

    const PackageDelivery delivery = DeliverPackage(action, request, outputs, compiled, host);
    const TCompileResult result = !compiled         ? TCompileResult::NotCompiled
                                  : delivery.Failed ? TCompileResult::NotDelivered
                                                    : TCompileResult::Compiled;
    host.AddMessage(NamePart(file) + ResultLineEnd(result));
    host.AddMessage(delivery.RegistrationLine);
    return result;
}
