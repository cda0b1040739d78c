#include "engine/run_checks.h"

#include "engine/action_script.h"
#include "engine/compile_command.h"
#include "engine/macros.h"
#include "engine/package_plan.h"
#include "util/errors.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/registry.h"
#include "util/running_programs.h"

namespace {

void RequireInstalledIde(const RecompileRequest& request) {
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

void RequireIdeClosed(const RecompileRequest& request) {
    const std::optional<std::uint32_t> ide =
        FindRunningProgram(request.SysProps.RootDir + "\\bin\\bds.exe");
    if (ide)
        throw Exception("Close " + IdeName(request.CompilerTitle) + " (bds.exe, process " +
                        std::to_string(*ide) +
                        ") before recompiling: the IDE keeps the library's packages loaded.");
}

void RequireRuntimePackagesFree(const RecompileRequest& request) {
    TtbxXMLDocument script;
    LoadScript(script, ActionScript);
    ExpandMacros(*script.Root(), request);
    for (const std::string& target : SystemFolderTargets(*script.Root(), request))
        if (FileInUse(target))
            throw Exception(DisplayPath(target) +
                            " is in use by a running program; close the programs that "
                            "use Vantrel runtime packages and start again.");
}

} // namespace

std::string IdeName(const std::string& compilerTitle) {
    std::string name = compilerTitle.substr(0, compilerTitle.rfind(" ("));
    while (name.ends_with(' '))
        name.pop_back();
    return name;
}

void CheckBeforeRun(const RecompileRequest& request) {
    RequireInstalledIde(request);
    RequireLibraryInstallation(request);
    RequireIdeClosed(request);
    RequireRuntimePackagesFree(request);
}
