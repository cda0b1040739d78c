/*
 * Turns a request into the steps a run carries out, and answers from them which packages are
 * built, where their files land and which are registered. MakeRunPlan fills the plan in a fixed
 * order: the choice, the facts about the IDE, the steps, and last the two sets of folders, which
 * depend on the steps. The TRunPlan methods keep no results but work them out afresh from the
 * filled plan, and both lists of targets rest on Builds.
 */
#include "engine/run_plan.h"

#include "engine/ide_programs.h"
#include "util/path.h"
#include "util/text.h"

#include <utility>

namespace {

// The folders the run writes into itself: where each package is compiled,
// where the copy steps gather files, and the library folder "LibD<n>".
TLibraryFolders LibraryFoldersOf(const TRunPlan& plan) {
    TLibraryFolders folders{plan.WorkDir(), {plan.LibraryFolder()}};
    // The plan's steps must be in place before this is called. WorkDir is put in front with no
    // separator, so it has to end in one. A folder is added per step, so repeats can occur.
    for (const TRunStep& step : plan.Steps) {
        if (const auto* compile = std::get_if<TCompileStep>(&step))
            folders.Build.push_back(FolderPart(plan.WorkDir() + compile->File));
        else if (const auto* copy = std::get_if<TCopyStep>(&step))
            folders.Build.push_back(plan.WorkDir() + copy->To);
    }
    return folders;
}

} // namespace

TScriptValues ScriptValuesOf(const RecompileRequest& request) {
    return {request.Language, request.CompilerVersion};
}

std::vector<TPackageGroup> ChosenGroups(const RecompileRequest& request) {
    // The rows' order is the order of the result. A Tabrix pack needs both flags:
    // RecompileTabrixPack without UseTabrix adds no group.
    const struct {
        bool Chosen;
        TPackageGroup Group;
    } groups[] = {
        {request.RecompileMainPack, TPackageGroup::Main},
        {request.RecompileChartPack, TPackageGroup::ChartPack},
        {request.RecompileExportPack, TPackageGroup::ExportPack},
        {request.RecompileTabrixPack && request.UseTabrix, TPackageGroup::TabrixPack},
        {request.RecompileTabrixChartPack && request.UseTabrix, TPackageGroup::TabrixChartPack},
    };
    std::vector<TPackageGroup> chosen;
    for (const auto& group : groups)
        if (group.Chosen)
            chosen.push_back(group.Group);
    return chosen;
}

TPackageFileNames PackageFileNames(int compilerVersion) {
    // The package files' names hold no language.
    const TScriptValues values{.Language = {}, .CompilerNumber = compilerVersion};
    // Neither Builds nor the user's choice is asked here, so a package that the script compiles in
    // two steps is listed twice. SystemBpls and Registered repeat names from Bpls.
    TPackageFileNames names;
    for (const TPackageGroup group : PackageGroups)
        for (const TRunStep& step : GroupSteps(group, values)) {
            const auto* compile = std::get_if<TCompileStep>(&step);
            if (!compile)
                continue;
            const std::string bpl = NamePart(ChangeExtension(compile->File, ".bpl"));
            names.Bpls.push_back(bpl);
            names.Dcps.push_back(NamePart(ChangeExtension(compile->File, ".dcp")));
            if (compile->ToSystemFolder)
                names.SystemBpls.push_back(bpl);
            if (compile->Install)
                names.Registered.push_back(bpl);
        }
    return names;
}

bool TRunPlan::Builds(const TCompileStep& step) const {
    switch (step.Builds) {
    case TStepPlatform::X32:
        // On x64 this comes down to X64Ide: true builds the step, false leaves it out.
        return Target() != Platform::X64 || ServesX64Ide();
    case TStepPlatform::X64:
        return Target() == Platform::X64;
    case TStepPlatform::Any:
        break;
    }
    return true;
}

std::optional<std::string> TRunPlan::SystemFolderTarget(const TCompileStep& step) const {
    if (!step.ToSystemFolder || !Builds(step))
        return std::nullopt;
    const std::string bplName = NamePart(ChangeExtension(step.File, ".bpl"));
    // On x64, RootDir "C:\RAD" and the step file "Source\Pack.dpk" give "C:\RAD\Bin64\Pack.bpl".
    return Target() == Platform::X64 ? JoinPath(Choice.SysProps.RootDir + "\\Bin64", bplName)
                                     : JoinPath(Choice.SystemDir, bplName);
}

std::vector<std::string> TRunPlan::SystemFolderTargets() const {
    std::vector<std::string> targets;
    for (const TRunStep& step : Steps)
        if (const auto* compile = std::get_if<TCompileStep>(&step))
            if (std::optional<std::string> target = SystemFolderTarget(*compile))
                targets.push_back(std::move(*target));
    return targets;
}

std::vector<std::string> TRunPlan::DeliveryTargets() const {
    std::vector<std::string> targets;
    const TPackageFolders& folders = PackageFolders.Folders;
    for (const TRunStep& step : Steps) {
        const auto* compile = std::get_if<TCompileStep>(&step);
        if (!compile || !Builds(*compile))
            continue;
        targets.push_back(
            JoinPath(folders.BplDir, NamePart(ChangeExtension(compile->File, ".bpl"))));
        targets.push_back(
            JoinPath(folders.DcpDir, NamePart(ChangeExtension(compile->File, ".dcp"))));
        if (std::optional<std::string> target = SystemFolderTarget(*compile))
            targets.push_back(std::move(*target));
    }
    return targets;
}

bool TRunPlan::Registers(const TCompileStep& step) const {
    // False for an x64 run without the 64-bit IDE: no package is registered then, whatever
    // InstallPackages says.
    const bool ideLoadsThem = Target() == Platform::X32 || ServesX64Ide();
    return Choice.InstallPackages && step.Install && ideLoadsThem;
}

std::string CompilerPath(const RecompileRequest& request) {
    return request.SysProps.RootDir + "\\Bin\\" + RowOf(request.TargetPlatform).CompilerFile;
}

TRunPlan MakeRunPlan(const RecompileRequest& request, const TIdeSettingsReader& machine) {
    TRunPlan plan;
    // Has to come first: WorkDir, LibraryFolder and Target all read Choice, and the folder lookups
    // below need them.
    plan.Choice = request;
    const std::string& rootDir = request.SysProps.RootDir;
    // Without a root folder the machine is not asked, and X64Ide stays false.
    plan.X64Ide = !rootDir.empty() && machine.FileExists(X64IdeProgram(rootDir));
    plan.Compiler = CompilerPath(request);
    for (const TPackageGroup group : ChosenGroups(request)) {
        // Set even if the group expands to no steps, so it can be true while Steps is empty.
        plan.PackagesChosen = true;
        for (TRunStep& step : GroupSteps(group, ScriptValuesOf(request)))
            plan.Steps.push_back(std::move(step));
    }
    // Both folder lookups must follow the loop: before it, LibraryFoldersOf would find no steps
    // and leave out the build and copy folders.
    plan.PackageFolders = ResolvePackageFolders(request.SysProps, request.TargetPlatform,
                                                LibraryFoldersOf(plan), machine);
    plan.SiblingFolders = SiblingPackageFolders(request.SysProps, request.TargetPlatform,
                                                LibraryFoldersOf(plan), machine);
    return plan;
}
