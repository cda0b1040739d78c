// The run's plan: what a request comes to on a machine made up in memory; and
// the package files that the script names for an IDE.

#include "engine/run_plan.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// --- Plans on a machine made up in memory ---

// 13 Florence as the catalogue fills it, whose 64-bit edition may be
// installed and whose own BPL folder setting may be set; nothing is read
// from the disk or the registry.
struct Machine {
    // The setting and the installed flag start out absent, so a default Machine is one with no
    // 64-bit IDE and no BPL folder of its own.
    bool X64IdeInstalled = false;
    const char* DplOutput = nullptr;
    std::vector<std::string> Looked; // every path the plan asked about

    // The lambdas hold this machine by pointer: it must outlive the reader and any plan making
    // that uses it, and must not be moved meanwhile.
    TIdeSettingsReader Reader() {
        return {
            .UserValue =
                [this](const std::string&, const std::string& name) {
                    // The first argument is ignored, so the folder is answered for whichever
                    // platform is asked about. Any other name gets a default TSettingValue.
                    if (name == "Package DPL Output" && DplOutput)
                        return TSettingValue{true, true, DplOutput};
                    return TSettingValue{};
                },
            .Environment = [](const std::string&) { return std::optional<std::string>(); },
            .FileExists =
                [this](const std::string& path) {
                    // The path is recorded before the answer is worked out, so lookups answered
                    // with false are counted too.
                    Looked.push_back(path);
                    // The comparison is exact, case included: the path starts with the RootDir
                    // that FlorenceRequest gives, and a change there must be repeated here.
                    return X64IdeInstalled && path == "C:\\Studio\\bin64\\bds.exe";
                },
        };
    }
};

// Gives each test its own copy to alter. Only the platform varies; LibDir and the version reappear
// in the expected names, as in LibD37\FMXpvxd37.dpk.
RecompileRequest FlorenceRequest(Platform platform) {
    RecompileRequest request;
    request.WorkDir = "C:\\Vantrel\\";
    request.CompilerVersion = 37;
    request.LibDir = "LibD37";
    request.TargetPlatform = platform;
    request.SysProps.RootDir = "C:\\Studio";
    request.SysProps.BplDir = "C:\\Docs\\Bpl";
    request.SysProps.DcpDir = "C:\\Docs\\Dcp";
    request.SysProps.LibraryKey = "Library";
    request.SystemDir = "C:\\Windows\\System32";
    request.Language = "English";
    request.RecompileMainPack = true;
    request.InstallPackages = true;
    return request;
}

// Steps of another kind give a null get_if and are passed over. The plan's order is kept, since
// callers compare whole vectors. With onlyBuilt false, a compile step is listed even if the plan
// does not build it.
std::vector<std::string> CompiledFiles(const TRunPlan& plan, bool onlyBuilt) {
    std::vector<std::string> files;
    for (const TRunStep& step : plan.Steps)
        if (const auto* compile = std::get_if<TCompileStep>(&step))
            if (!onlyBuilt || plan.Builds(*compile))
                files.push_back(compile->File);
    return files;
}

// Name labels the case, the next three fields set up the request and the machine, and the rest are
// what the plan must then say.
struct PlanCase {
    const char* Name;
    Platform OnPlatform;
    bool X64IdeInstalled;
    const char* DplOutput; // the IDE's own BPL folder; nullptr: none
    bool ServesX64Ide;
    const char* Compiler;
    const char* BplDir;
    std::vector<std::string> Built; // the main pack's packages the run builds
    // A single path even where Built holds two packages: the dcl package is not expected in the
    // system folder.
    const char* SystemFolderTarget;
    bool RegistersDesignTime;
};

class RunPlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(RunPlanTest, FollowsFromTheRequestAndTheMachine) {
    const PlanCase& c = GetParam();
    // Kept as a named local because the reader points into it and Looked is examined after the
    // plan is made.
    Machine machine{c.X64IdeInstalled, c.DplOutput, {}};
    const TRunPlan plan = MakeRunPlan(FlorenceRequest(c.OnPlatform), machine.Reader());

    EXPECT_EQ(plan.ServesX64Ide(), c.ServesX64Ide);
    EXPECT_EQ(plan.Compiler, c.Compiler);
    EXPECT_EQ(plan.PackageFolders.Folders.BplDir, c.BplDir);
    // The same in each row, as the machine answers no DCP setting and the request's folder must
    // stand, even when the BPL folder is replaced.
    EXPECT_EQ(plan.PackageFolders.Folders.DcpDir, "C:\\Docs\\Dcp");
    EXPECT_TRUE(plan.PackagesChosen);
    EXPECT_EQ(CompiledFiles(plan, true), c.Built);
    EXPECT_EQ(plan.SystemFolderTargets(), std::vector<std::string>{c.SystemFolderTarget});
    // The last step must be a compile step, or std::get throws. It must be marked Install in each
    // row, even X64Without64BitIde, where the plan is expected not to register it: Install is the
    // wish, Registers the outcome.
    const TCompileStep& design = std::get<TCompileStep>(plan.Steps.back());
    ASSERT_TRUE(design.Install);
    EXPECT_EQ(plan.Registers(design), c.RegistersDesignTime);
    // The request stays as chosen; the plan looked at its machine alone (the
    // setting, which this machine gives both platforms, once for each).
    EXPECT_EQ(plan.Choice.SysProps.BplDir, "C:\\Docs\\Bpl");
    // The size counts repeated paths as well, so a second look at the same file would fail the
    // test: one lookup without the setting, two more with it.
    EXPECT_EQ(machine.Looked.size(), c.DplOutput ? 3u : 1u);
}

// The runtime package stands before its dcl partner, and the comparison with the built files
// depends on that order.
const std::vector<std::string> MainPack = {"LibD37\\FMXpvxd37.dpk", "LibD37\\dclFMXpvxd37.dpk"};
const std::vector<std::string> RuntimeOnly = {"LibD37\\FMXpvxd37.dpk"};

// Neighbouring rows differ in one input. An installed 64-bit IDE changes nothing for X32, but for
// X64 it adds the dcl package and its registration. The last row moves the BPL folder alone and
// leaves the system folder target as it was. Names become part of the test names, so they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, RunPlanTest,
    testing::Values(PlanCase{"X32", Platform::X32, false, nullptr, false,
                             "C:\\Studio\\Bin\\dcc32.exe", "C:\\Docs\\Bpl", MainPack,
                             "C:\\Windows\\System32\\FMXpvxd37.bpl", true},
                    PlanCase{"X32BesideA64BitIde", Platform::X32, true, nullptr, false,
                             "C:\\Studio\\Bin\\dcc32.exe", "C:\\Docs\\Bpl", MainPack,
                             "C:\\Windows\\System32\\FMXpvxd37.bpl", true},
                    PlanCase{"X64Without64BitIde", Platform::X64, false, nullptr, false,
                             "C:\\Studio\\Bin\\dcc64.exe", "C:\\Docs\\Bpl", RuntimeOnly,
                             "C:\\Studio\\Bin64\\FMXpvxd37.bpl", false},
                    PlanCase{"X64For64BitIde", Platform::X64, true, nullptr, true,
                             "C:\\Studio\\Bin\\dcc64.exe", "C:\\Docs\\Bpl", MainPack,
                             "C:\\Studio\\Bin64\\FMXpvxd37.bpl", true},
                    PlanCase{"IdesOwnBplFolder", Platform::X32, false, "D:\\Packages", false,
                             "C:\\Studio\\Bin\\dcc32.exe", "D:\\Packages", MainPack,
                             "C:\\Windows\\System32\\FMXpvxd37.bpl", true}),
    [](const testing::TestParamInfo<PlanCase>& info) { return info.param.Name; });

TEST(RunPlanChoiceTest, OnlyTheChosenGroupsStepsAndNoneWithoutAChoice) {
    Machine machine;
    RecompileRequest request = FlorenceRequest(Platform::X32);
    // With the main pack off no group is left, and InstallPackages, still true, must not bring in
    // steps by itself.
    request.RecompileMainPack = false;
    const TRunPlan none = MakeRunPlan(request, machine.Reader());
    EXPECT_FALSE(none.PackagesChosen);
    EXPECT_TRUE(none.Steps.empty());
    // Tabrix's packages count only with Tabrix used.
    request.RecompileTabrixPack = true;
    EXPECT_FALSE(MakeRunPlan(request, machine.Reader()).PackagesChosen);
    request.UseTabrix = true;
    request.RecompileExportPack = true;
    // Passing false lists all compile steps, built or not. Two groups give four files, each
    // runtime file followed by its dcl partner; the main pack stays off, so FMXpvxd37 must be
    // absent.
    EXPECT_EQ(CompiledFiles(MakeRunPlan(request, machine.Reader()), false),
              (std::vector<std::string>{"LibD37\\FMXpvxed37.dpk", "LibD37\\dclFMXpvxed37.dpk",
                                        "LibD37\\FMXpvxpd37.dpk", "LibD37\\dclFMXpvxpd37.dpk"}));
}

// What a journal may name: every group's packages, on every platform.
TEST(PackageFileNamesTest, EveryPackageOfTheScriptInItsOrder) {
    const TPackageFileNames names = PackageFileNames(18);
    // This order is part of what is checked. Five names make ten entries each in Bpls and Dcps,
    // and five each in SystemBpls and Registered.
    const std::vector<std::string> runtime{"FMXpvxed18", "FMXpvxcd18", "FMXpvxpd18",
                                           "FMXpvxpTeed18", "FMXpvxd18"};
    std::vector<std::string> bpls, dcps, systemBpls, registered;
    for (const std::string& name : runtime) {
        for (const std::string& package : {name, "dcl" + name}) {
            bpls.push_back(package + ".bpl");
            dcps.push_back(package + ".dcp");
        }
        systemBpls.push_back(name + ".bpl");
        // Only the dcl packages are registered, while SystemBpls takes only the runtime ones.
        registered.push_back("dcl" + name + ".bpl");
    }
    EXPECT_EQ(names.Bpls, bpls);
    EXPECT_EQ(names.Dcps, dcps);
    EXPECT_EQ(names.SystemBpls, systemBpls);
    EXPECT_EQ(names.Registered, registered);
}

TEST(RunPlanChoiceTest, APlatformOutsideTheTableHasNoPlan) {
    Machine machine;
    // The rest of the request is the usual one, so the platform value alone causes the exception;
    // a request with no group chosen gives an empty plan instead.
    EXPECT_THROW(MakeRunPlan(FlorenceRequest(static_cast<Platform>(3)), machine.Reader()),
                 Exception);
}

} // namespace
