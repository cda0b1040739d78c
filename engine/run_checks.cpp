#include "engine/run_checks.h"

#include "engine/compile_action.h"
#include "engine/ide_programs.h"
#include "engine/recompile_run.h"
#include "util/errors.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/registry.h"
#include "util/running_programs.h"
#include "util/text.h"

#include <functional>
#include <string>
#include <vector>

namespace {

bool IsUnsafeInBatch(unsigned char c) {
    return c == '"' || c == '%' || c < 0x20 || c == 0x7F;
}

// The value is shown as a path; the one setting that is no path, the TeeChart
// name, holds no delimiter.
void CheckSetting(const char* setting, const std::string& value) {
    for (const char c : value)
        if (IsUnsafeInBatch(static_cast<unsigned char>(c)))
            throw Exception(std::string("The ") + setting +
                            " holds a double quote, a percent sign or a control character, "
                            "which cannot go into the compiler's batch file: " +
                            DisplayPath(value));
}

void CheckLibraryPathEntry(const std::string& workDir) {
    if (workDir.find(';') != std::string::npos)
        throw Exception("The library folder (WorkDir) holds a semicolon, which separates the "
                        "entries of the IDE's library path: " +
                        DisplayPath(workDir) + ". Move the library to a folder without one.");
}

void RequireInstalledIde(const RecompileRequest& request) {
    // A registry that cannot be read says nothing about the IDE.
    if (!request.SysProps.RootDirError.empty())
        throw ERegistryError(request.SysProps.RootDirError);
    const std::string notInstalled =
        IdeName(request.CompilerTitle) + " is not installed on this computer: ";
    if (request.SysProps.RootDir.empty())
        throw Exception(notInstalled + "no RootDir under " + RootKeyName(TRootKey::LocalMachine) +
                        "\\" + request.SysProps.IdeKey);
    const std::string compiler = CompilerPath(request);
    if (!FileExists(compiler))
        throw Exception(notInstalled + "its compiler " + DisplayPath(compiler) + " is missing");
}

void RequireLibraryInstallation(const RecompileRequest& request) {
    if (!IsDirectory(request.WorkDir + "Source"))
        throw Exception(DisplayPath(request.WorkDir) +
                        " is not the library's installation folder: recompile.exe must lie there");
}

// Either edition of the IDE, 32-bit or 64-bit, keeps the packages loaded.
void RequireIdeClosed(const RecompileRequest& request) {
    for (const std::string& program : IdeProgramPaths(request.SysProps.RootDir))
        if (const std::optional<std::uint32_t> ide = FindRunningProgram(program))
            throw Exception("Close " + IdeName(request.CompilerTitle) + " (bds.exe, process " +
                            std::to_string(*ide) +
                            ") before recompiling: the IDE keeps the library's packages loaded.");
}

// Calls `visit` for each compile action of the chosen groups that builds on
// the request's platform, as the expanded action script names them.
void ForEachCompiledPackage(TtbxXMLItem& expandedRoot, const RecompileRequest& request,
                            const std::function<void(const TtbxXMLItem&)>& visit) {
    const auto compile = [&](const TtbxXMLItem& action) {
        if (BuiltOnPlatform(action.GetAttr("x3264"), request))
            visit(action);
    };
    const auto skip = [](const TtbxXMLItem&) {};
    const ActionHandlers handlers{.Copy = skip, .Delete = skip, .Compile = compile};
    for (const std::string& group : ChosenGroups(request))
        RunGroup(*expandedRoot.FindOrAdd(group), handlers);
}

// The files in the system folder (x64: "Bin64") that the chosen groups'
// runtime packages would replace.
std::vector<std::string> SystemFolderTargets(TtbxXMLItem& expandedRoot,
                                             const RecompileRequest& request) {
    std::vector<std::string> targets;
    ForEachCompiledPackage(expandedRoot, request, [&](const TtbxXMLItem& action) {
        if (action.GetAttr("bpltosysdir") == "yes")
            targets.push_back(SystemFolderTarget(
                NamePart(ChangeExtension(action.GetAttr("file"), ".bpl")), request));
    });
    return targets;
}

// Each package's folder is the folder its compiler runs in.
void RequireCompilerFolders(const RecompileRequest& request, TtbxXMLItem& expandedScript) {
    ForEachCompiledPackage(expandedScript, request, [&](const TtbxXMLItem& action) {
        std::string folder = FolderPart(request.WorkDir + action.GetAttr("file"));
        if (folder.size() > 1 && folder.ends_with('\\'))
            folder.pop_back();
        CheckCompilerFolder(folder);
    });
}

void RequireRuntimePackagesFree(const RecompileRequest& request, TtbxXMLItem& expandedScript) {
    for (const std::string& target : SystemFolderTargets(expandedScript, request))
        if (FileInUse(target))
            throw Exception(DisplayPath(target) +
                            " is in use by a running program; close the programs that "
                            "use Vantrel runtime packages and start again.");
}

} // namespace

void CheckBatchSettings(const RecompileRequest& request) {
    CheckSetting("library folder (WorkDir)", request.WorkDir);
    CheckLibraryPathEntry(request.WorkDir);
    CheckSetting("IDE root folder (RootDir)", request.SysProps.RootDir);
    CheckSetting("TeeChart path", request.TeePath);
    CheckSetting("Tabrix path", request.TabrixPath);
    CheckSetting("Macrolet path", request.MacroletPath);
    CheckSetting("TeeChart name", request.TeeName);
}

std::string IdeName(const std::string& compilerTitle) {
    std::string name = compilerTitle.substr(0, compilerTitle.rfind(" ("));
    while (name.ends_with(' '))
        name.pop_back();
    return name;
}

void CheckBeforeRun(const RecompileRequest& request, TtbxXMLItem& expandedScript) {
    RequireInstalledIde(request);
    RequireLibraryInstallation(request);
    RequireIdeClosed(request);
    RequireRuntimePackagesFree(request, expandedScript);
    RequireCompilerFolders(request, expandedScript);
}

void CheckCompilerFolder(const std::string& folder) {
    const std::size_t length = Utf16Length(folder);
    if (length > CompilerFolderLimit)
        throw Exception("The folder " + DisplayPath(folder) + " is " + std::to_string(length) +
                        " characters long, over the " + std::to_string(CompilerFolderLimit) +
                        " characters that Windows allows the folder a compiler runs in: "
                        "move the library to a shorter folder.");
}
