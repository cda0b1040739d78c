#include "engine/run_plan.h"

#include "engine/ide_programs.h"
#include "engine/library_switches.h"
#include "util/path.h"
#include "util/text.h"

#include <utility>

namespace {

bool IsYes(const TtbxXMLItem& action, std::string_view flag) {
    return SameTextAscii(action.GetAttr(flag), "yes");
}

TFileSetKind FileSetKindOf(const std::string& kind) {
    const std::string lower = LowerCaseAscii(kind);
    if (lower == "all")
        return TFileSetKind::All;
    if (lower == "selected")
        return TFileSetKind::Selected;
    if (lower == "allexcept")
        return TFileSetKind::AllExcept;
    return TFileSetKind::Other;
}

TFileSetStep FileSetStepOf(const TtbxXMLItem& action) {
    return {
        .From = action.GetAttr("from"),
        .To = action.GetAttr("to"),
        .Kind = FileSetKindOf(action.GetAttr("kind")),
        .Files = action.GetAttr("files"),
        .Backups = IsYes(action, "delbackup"),
        .HeadersAndObjects = IsYes(action, "delhppobj"),
    };
}

TStepPlatform StepPlatformOf(const std::string& x3264) {
    if (x3264 == "x32")
        return TStepPlatform::X32;
    if (x3264 == "x64")
        return TStepPlatform::X64;
    return TStepPlatform::Any;
}

// The compile step's flags count only as the script writes them, in lower case.
TCompileStep CompileStepOf(const TtbxXMLItem& action) {
    return {
        .File = action.GetAttr("file"),
        .Compiler = LowerCaseAscii(action.GetAttr("compiler")),
        .CompilerVersion = action.GetAttr("compilerver"),
        .Builds = StepPlatformOf(action.GetAttr("x3264")),
        .ToSystemFolder = action.GetAttr("bpltosysdir") == "yes",
        .Install = action.GetAttr("install") == "yes",
        .Description = action.GetAttr("description"),
    };
}

const TtbxXMLItem* GroupNamed(const TtbxXMLItem& root, const std::string& name) {
    const int index = root.IndexOfName(name);
    return index < 0 ? nullptr : root.Items(index);
}

// The folders the run writes into itself: where each package is compiled,
// where the copy steps gather files, and the library folder "LibD<n>".
TLibraryFolders LibraryFoldersOf(const TRunPlan& plan) {
    TLibraryFolders folders{plan.WorkDir(), {plan.LibraryFolder()}};
    for (const TRunStep& step : plan.Steps) {
        if (const auto* compile = std::get_if<TCompileStep>(&step))
            folders.Build.push_back(FolderPart(plan.WorkDir() + compile->File));
        else if (const auto* copy = std::get_if<TCopyStep>(&step))
            folders.Build.push_back(plan.WorkDir() + copy->To);
    }
    return folders;
}

} // namespace

std::optional<TRunStep> StepOf(const TtbxXMLItem& action) {
    const std::string name = LowerCaseAscii(action.GetAttr("name"));
    if (name == "copy")
        return TCopyStep{FileSetStepOf(action)};
    if (name == "delete")
        return TDeleteStep{FileSetStepOf(action)};
    if (name == "compile")
        return CompileStepOf(action);
    return std::nullopt;
}

std::vector<TRunStep> GroupSteps(const TtbxXMLItem& group) {
    std::vector<TRunStep> steps;
    for (int index = 0; index < group.Count(); ++index)
        if (std::optional<TRunStep> step = StepOf(*group.Items(index)))
            steps.push_back(std::move(*step));
    return steps;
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

TPackageFileNames PackageFileNames(int compilerVersion) {
    RecompileRequest request;
    request.CompilerVersion = compilerVersion;
    TtbxXMLDocument script;
    LoadScript(script, ActionScript);
    ExpandMacros(*script.Root(), request);
    TPackageFileNames names;
    for (int group = 0; group < script.Root()->Count(); ++group)
        for (const TRunStep& step : GroupSteps(*script.Root()->Items(group))) {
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
    const bool ideLoadsThem = Target() == Platform::X32 || ServesX64Ide();
    return Choice.InstallPackages && step.Install && ideLoadsThem;
}

std::string CompilerPath(const RecompileRequest& request) {
    return request.SysProps.RootDir + "\\Bin\\" + RowOf(request.TargetPlatform).CompilerFile;
}

TRunPlan MakeRunPlan(const RecompileRequest& request, const TIdeSettingsReader& machine) {
    TRunPlan plan;
    plan.Choice = request;
    const std::string& rootDir = request.SysProps.RootDir;
    plan.X64Ide = !rootDir.empty() && machine.FileExists(X64IdeProgram(rootDir));
    plan.Compiler = CompilerPath(request);
    // One script, its macros expanded for this run, read once into steps.
    TtbxXMLDocument script;
    LoadScript(script, ActionScript);
    ExpandMacros(*script.Root(), request);
    for (const std::string& group : ChosenGroups(request)) {
        plan.PackagesChosen = true;
        if (const TtbxXMLItem* steps = GroupNamed(*script.Root(), group))
            for (TRunStep& step : GroupSteps(*steps))
                plan.Steps.push_back(std::move(step));
    }
    plan.PackageFolders = ResolvePackageFolders(request.SysProps, request.TargetPlatform,
                                                LibraryFoldersOf(plan), machine);
    plan.SiblingFolders = SiblingPackageFolders(request.SysProps, request.TargetPlatform,
                                                LibraryFoldersOf(plan), machine);
    return plan;
}
