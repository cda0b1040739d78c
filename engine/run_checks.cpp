#include "engine/run_checks.h"

#include "engine/compile_action.h"
#include "engine/ide_programs.h"
#include "engine/run_journal.h"
#include "engine/run_locks.h"
#include "engine/run_log.h"
#include "util/errors.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/fs_checks.h"
#include "util/path.h"
#include "util/registry.h"
#include "util/running_programs.h"
#include "util/text.h"

#include <string>
#include <vector>

namespace {

bool IsUnsafeOnCommandLine(unsigned char c) {
    return c == '"' || c < 0x20 || c == 0x7F;
}

// The value is shown as a path; the one setting that is no path, the TeeChart
// name, holds no delimiter.
void CheckSetting(const char* setting, const std::string& value) {
    for (const char c : value)
        if (IsUnsafeOnCommandLine(static_cast<unsigned char>(c)))
            throw Exception(std::string("The ") + setting +
                            " holds a double quote or a control character, which cannot go "
                            "into the compiler's command line: " +
                            DisplayPath(value));
}

void CheckLibraryPathEntry(const std::string& workDir) {
    if (workDir.find(';') != std::string::npos)
        throw Exception("The library folder (WorkDir) holds a semicolon, which separates the "
                        "entries of the IDE's library path: " +
                        DisplayPath(workDir) + ". Move the library to a folder without one.");
}

void RequireLibraryInstallation(const TRunPlan& plan) {
    if (!IsDirectory(plan.WorkDir() + "Source"))
        throw Exception(DisplayPath(plan.WorkDir()) +
                        " is not the library's installation folder: recompile.exe must lie there");
}

// Either edition of the IDE, 32-bit or 64-bit, keeps the packages loaded.
void RequireIdeClosed(const TRunPlan& plan) {
    for (const std::string& program : IdeProgramPaths(plan.Choice.SysProps.RootDir))
        if (const std::optional<std::uint32_t> ide = FindRunningProgram(program))
            throw Exception("Close " + IdeName(plan.Choice.CompilerTitle) + " (bds.exe, process " +
                            std::to_string(*ide) +
                            ") before recompiling: the IDE keeps the library's packages loaded.");
}

// Each package's folder is the folder its compiler runs in.
// Windows counts a path's length in UTF-16 units.
void RefuseLongerThan(std::size_t limit, const std::string& named, const std::string& path,
                      const std::string& allowed) {
    const std::size_t length = Utf16Length(path);
    if (length > limit)
        throw Exception(named + " is " + std::to_string(length) + " characters long, over the " +
                        std::to_string(limit) + " characters that Windows allows " + allowed);
}

void RequireCompilerFolders(const TRunPlan& plan) {
    for (const TRunStep& step : plan.Steps)
        if (const auto* compile = std::get_if<TCompileStep>(&step);
            compile && plan.Builds(*compile))
            CheckCompilerFolder(CompilerFolder(plan.Choice, compile->File));
}

// Why the run could not replace the file where it lies; empty when it can.
std::string UnreplaceableTarget(const std::string& target) {
    const TNameInfo name = LookAtName(target);
    const std::string shown = DisplayPath(target);
    if (name.Kind == TNameKind::Link)
        return shown + " is a link; the IDE's folders are expected to hold the packages "
                       "themselves: put the package file in the link's place and start again.";
    if (name.Kind != TNameKind::File)
        return {};
    if (name.ReadOnly)
        return shown + " is read-only, and the run would replace it: clear its read-only "
                       "attribute and start again.";
    if (FileInUse(target))
        return shown + " is in use by a running program; close the programs that use Vantrel "
                       "runtime packages and start again.";
    return {};
}

// Every file the run would replace, each named that it could not.
void RequireTargetsReplaceable(const TRunPlan& plan) {
    std::string refusals;
    for (const std::string& target : plan.DeliveryTargets())
        if (const std::string why = UnreplaceableTarget(target);
            !why.empty() && refusals.find(why) == std::string::npos)
            refusals += (refusals.empty() ? "" : "\r\n") + why;
    if (!refusals.empty())
        throw Exception(refusals);
}

// The files the program keeps in the installation folder: opened only where
// they lie, never through a link. The library folder "LibD<n>" is the run's
// work area, whose files the copy steps replace: none may be a link either.
void RequireOwnFiles(const TRunPlan& plan) {
    for (const char* name :
         {RunLockFileName, JournalFileName, RunLogFileName, ProgramOutputFileName})
        CheckOwnFile(plan.WorkDir() + name);
    for (const FolderEntry& entry : ListFolder(plan.LibraryFolder(), "*"))
        if (const std::string path = JoinPath(plan.LibraryFolder(), entry.Name);
            !entry.IsFolder && LookAtName(path).Kind == TNameKind::Link)
            throw OwnFileRefusal(path, {TNameKind::Link});
}

// Packages of x32 and x64 have the same names: in a folder that both
// platforms of the IDE deliver into, a run for one would replace the other's
// packages, and its roll-back put its old ones back over the other's
// delivery, whatever locks the runs take.
void RequireFoldersOfThePlatform(const TRunPlan& plan) {
    const TPackageFolders& own = plan.PackageFolders.Folders;
    const TPackageFolders& sibling = plan.SiblingFolders;
    const char* const siblingPlatform = RowOf(SiblingPlatform(plan.Target())).ListText;
    const std::string keys = std::string(RootKeyName(TRootKey::CurrentUser)) + "\\" +
                             FolderPart(plan.Choice.SysProps.LibraryKey) + "Win32 and \\Win64";
    for (const auto& [kind, folder] : {std::pair{"BPL", own.BplDir}, std::pair{"DCP", own.DcpDir}})
        for (const std::string& shared : {sibling.BplDir, sibling.DcpDir})
            if (!shared.empty() && SameFolder(folder, shared))
                throw Exception(
                    std::string("The ") + kind + " folder " + DisplayPath(folder) + " is also a " +
                    "package folder of " + IdeName(plan.Choice.CompilerTitle) + " on " +
                    siblingPlatform + ": packages of x32 and x64 have the same names, so a run " +
                    "for one platform would replace the other's. Give each platform folders " +
                    "of its own (the IDE's \"Package DPL Output\" and \"Package DCP Output\" " +
                    "of " + keys + ") and start again.");
}

} // namespace

void CheckCommandLineSettings(const RecompileRequest& choice) {
    CheckSetting("library folder (WorkDir)", choice.WorkDir);
    CheckLibraryPathEntry(choice.WorkDir);
    CheckSetting("IDE root folder (RootDir)", choice.SysProps.RootDir);
    CheckSetting("TeeChart path", choice.TeePath);
    CheckSetting("Tabrix path", choice.TabrixPath);
    CheckSetting("Macrolet path", choice.MacroletPath);
    CheckSetting("TeeChart name", choice.TeeName);
}

std::string IdeName(const std::string& compilerTitle) {
    std::string name = compilerTitle.substr(0, compilerTitle.rfind(" ("));
    while (name.ends_with(' '))
        name.pop_back();
    return name;
}

void CheckIdeInstalled(const RecompileRequest& choice) {
    const Trw_SysCompilerProps& ide = choice.SysProps;
    // A registry that cannot be read says nothing about the IDE.
    if (!ide.RootDirError.empty())
        throw ERegistryError(ide.RootDirError);
    const std::string notInstalled =
        IdeName(choice.CompilerTitle) + " is not installed on this computer: ";
    if (ide.RootDir.empty())
        throw Exception(notInstalled + "no RootDir under " + RootKeyName(TRootKey::LocalMachine) +
                        "\\" + ide.IdeKey);
    const std::string compiler = CompilerPath(choice);
    if (!FileExists(compiler))
        throw Exception(notInstalled + "its compiler " + DisplayPath(compiler) + " is missing");
}

void CheckBeforeRun(const TRunPlan& plan) {
    CheckCommandLineSettings(plan.Choice);
    CheckIdeInstalled(plan.Choice);
    RequireLibraryInstallation(plan);
    RequireIdeClosed(plan);
    RequireOwnFiles(plan);
    RequireFoldersOfThePlatform(plan);
    RequireTargetsReplaceable(plan);
    CheckCompilerPath(plan.Compiler);
    RequireCompilerFolders(plan);
}

void CheckCompilerFolder(const std::string& folder) {
    RefuseLongerThan(CompilerFolderLimit, "The folder " + DisplayPath(folder), folder,
                     "the folder a compiler runs in: move the library to a shorter folder.");
}

void CheckCompilerPath(const std::string& compiler) {
    RefuseLongerThan(CompilerPathLimit, "The compiler " + DisplayPath(compiler), compiler,
                     "the path of a program it starts: install the IDE in a shorter folder.");
}
