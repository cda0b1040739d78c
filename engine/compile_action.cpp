#include "engine/compile_action.h"

#include "engine/ascii_case.h"
#include "engine/compile_command.h"
#include "engine/compile_log_scan.h"
#include "engine/package_plan.h"
#include "engine/package_registration.h"
#include "engine/path_parts.h"
#include "engine/run_batch.h"
#include "engine/run_log.h"
#include "util/errors.h"
#include "util/filesets.h"
#include "util/fs.h"

#include <charconv>
#include <cstdint>
#include <ctime>

namespace {

constexpr int X32 = 0;
constexpr int X64 = 1;

// Logs and returns false when the action's "x3264" rules the platform out.
bool SuitsPlatform(const std::string& x3264, const RecompileRequest& request) {
    if (BuiltOnPlatform(x3264, request.PlatformIndex))
        return true;
    WriteLog(request.WorkDir, request.PlatformIndex == X64 ? " x32 package in x64 compiler"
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

// File times have whole seconds: a file of the compile's first second counts as its own.
bool IsFresh(const std::string& path, std::int64_t compileStart) {
    return FileExists(path) && FileModifiedTime(path) >= compileStart;
}

void CreateMissingFolder(const std::string& folder) {
    if (!IsDirectory(folder))
        CreateFolder(folder);
}

// Copies the package's BPL, and its DCP when this compile wrote one, to the
// IDE's output folders and returns where the package now is for the IDE. Only
// this package's files go: others in the folder may be left from older builds.
// A failure leaves the package where the compiler put it.
std::string DeliverToOutputFolders(const std::string& bpl, const RecompileRequest& request,
                                   std::int64_t compileStart) {
    const std::string dcp = ChangeExtension(bpl, ".dcp");
    try {
        CreateMissingFolder(request.SysProps.BplDir);
        const std::string packagePath = request.SysProps.BplDir + "\\" + NamePart(bpl);
        CopyOneFile(bpl, packagePath);
        CreateMissingFolder(request.SysProps.DcpDir);
        if (IsFresh(dcp, compileStart))
            CopyOneFile(dcp, request.SysProps.DcpDir + "\\" + NamePart(dcp));
        return packagePath;
    } catch (const Exception&) {
        return bpl;
    }
}

void CopyToSystemFolder(const std::string& bpl, const RecompileRequest& request) {
    const std::string target = SystemFolderTarget(NamePart(bpl), request);
    CopyOneFile(bpl, target);
    WriteLog(request.WorkDir, "CopyFile " + DisplayPath(bpl) + " to " + DisplayPath(target));
}

bool WantsRegistration(const TtbxXMLItem& action, const RecompileRequest& request) {
    return request.InstallPackages && action.GetAttr("install") == "yes" &&
           request.PlatformIndex == X32;
}

// Delivers and registers the package's BPL when this compile wrote it;
// returns the registration line for the pane, empty when none took place.
std::string DeliverPackage(const TtbxXMLItem& action, const RecompileRequest& request,
                           const std::string& file, bool compiled, std::int64_t compileStart) {
    const std::string& workDir = request.WorkDir;
    const std::string bpl = ChangeExtension(workDir + file, ".bpl");
    if (!FileExists(bpl))
        return {};
    if (!IsFresh(bpl, compileStart)) {
        WriteLog(workDir,
                 "BPL file not delivered, it is older than this compile: " + DisplayPath(bpl));
        return {};
    }

    const std::string packagePath = DeliverToOutputFolders(bpl, request, compileStart);
    WriteLog(workDir, "Created BPL file: " + DisplayPath(packagePath));
    if (action.GetAttr("bpltosysdir") == "yes")
        CopyToSystemFolder(bpl, request);
    if (!WantsRegistration(action, request))
        return {};
    if (!compiled) {
        WriteLog(workDir,
                 "Package not registered, it did not compile: " + DisplayPath(packagePath));
        return {};
    }
    return RegisterPackage(workDir, request.SysProps.KnownPackagesKey, packagePath,
                           action.GetAttr("description"));
}

} // namespace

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

    const std::int64_t compileStart = std::time(nullptr);
    const TExecOutcome outcome = RunBatch(workDir, CompileCommandText(request, file));
    bool compiled = ScanCompileLog(workDir, prefix, host);
    if (compiled && !outcome.Succeeded()) {
        const std::string failure = BatchFailure(outcome, request);
        WriteLog(workDir, " Compile failed: " + failure);
        host.AddMessage(prefix + " error: " + failure);
        compiled = false;
    }

    const std::string registrationLine =
        DeliverPackage(action, request, file, compiled, compileStart);
    host.AddMessage(NamePart(file) + (compiled ? " compiled" : " not compiled!"));
    host.AddMessage(registrationLine);
    return compiled ? TCompileResult::Compiled : TCompileResult::NotCompiled;
}
