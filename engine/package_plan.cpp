/*
 * Turns a request's choices into script group names and foretells which BPL files those groups
 * would put in the system folder. SystemFolderTargets walks the groups from ChosenGroups with
 * RunGroup, and its handlers only collect names filtered by BuiltOnPlatform.
 */
#include "engine/package_plan.h"

#include "engine/run_group.h"
#include "util/path.h"

namespace {

constexpr int X64 = 1;

} // namespace

std::vector<std::string> ChosenGroups(const RecompileRequest& request) {
    // Row order is the result's order. The last two rows also need UseTabrix, so
    // RecompileTabrixPack alone adds nothing.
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

// OSX32 (index 2) counts as not x64 and so takes "x32" actions; an empty value builds everywhere.
bool BuiltOnPlatform(const std::string& x3264, int platformIndex) {
    if (x3264 == "x32")
        return platformIndex != X64;
    if (x3264 == "x64")
        return platformIndex == X64;
    return true;
}

std::string SystemFolderTarget(const std::string& bplName, const RecompileRequest& request) {
    return request.PlatformIndex == X64 ? request.SysProps.RootDir + "\\Bin64\\" + bplName
                                        : request.SystemDir + "\\" + bplName;
}

std::vector<std::string> SystemFolderTargets(TtbxXMLItem& expandedRoot,
                                             const RecompileRequest& request) {
    std::vector<std::string> targets;
    // On x32, "Src\abc.dpk" becomes SystemDir + "\abc.bpl": the extension is swapped first, then
    // the folder dropped.
    const auto noteTarget = [&](const TtbxXMLItem& action) {
        if (action.GetAttr("bpltosysdir") == "yes" &&
            BuiltOnPlatform(action.GetAttr("x3264"), request.PlatformIndex))
            targets.push_back(SystemFolderTarget(
                NamePart(ChangeExtension(action.GetAttr("file"), ".bpl")), request));
    };
    // Copy and delete actions add no targets.
    const auto skip = [](const TtbxXMLItem&) {};
    const ActionHandlers handlers{.Copy = skip, .Delete = skip, .Compile = noteTarget};
    for (const std::string& group : ChosenGroups(request))
        RunGroup(*expandedRoot.FindOrAdd(group), handlers);
    return targets;
}
