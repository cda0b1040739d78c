// Windows' own loader (Wine's, under Wine) agrees with the load check on the
// 64-bit stand-ins: a delivered design-time package that the check passes
// loads in a program in the 64-bit IDE's folder, and one the check fails for
// a missing module does not; and so on for a table of folder layouts.

#include "engine/load_check.h"
#include "sample/standins/pe_dll.h"
#include "tests/e2e/inherited_path.h"
#include "tests/e2e/recompile_run_fixture.h"
#include "util/exec.h"
#include "util/path.h"
#include "util/text.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace {

class WindowsLoaderTest : public testing::Test {
  protected:
    SampleCopy Sample{"VR_E2E_SAMPLE_FLORENCE"};
    RecordingEvents Host;
    RecompileRequest Request = Sample.Request(Florence, Platform::X64);

    // Loads the package from a program in the IDE's "bin64", as the IDE would.
    bool LoadsInTheIdesFolder(const std::string& package) const {
        const std::string loader = Sample / "ide\\bin64\\load_library.exe";
        if (!Sample.Exists("ide\\bin64\\load_library.exe"))
            fs::copy_file(std::getenv("VR_LOAD_LIBRARY"),
                          Sample.Path("ide/Bin64/load_library.exe"));
        const std::string output = Sample / "load_library.txt";
        const TExecOutcome outcome = RunProgramAndWait(
            {loader, "\"" + loader + "\" \"" + package + "\"", Sample / "lib", output});
        EXPECT_TRUE(outcome.Ended);
        Loader = Sample.Read("load_library.txt");
        return outcome.ExitCode == 0;
    }
    mutable std::string Loader; // what the loader said
};

TEST_F(WindowsLoaderTest, LoadsWhatTheCheckPassesAndNotWhatItFails) {
    const std::string package =
        Sample / "docs\\Embarcadero\\Studio\\37.0\\Bpl\\Win64\\dclFMXpvxd37.bpl";
    TRunOutcome outcome = RunWithoutError(Request, Host);
    ASSERT_TRUE(outcome.Load && outcome.Load->Passed()) << testing::PrintToString(Host.Messages);
    EXPECT_TRUE(LoadsInTheIdesFolder(package)) << Loader;

    fs::remove(Sample.Path("ide/Bin64/designide370.bpl"));
    Host.Messages.clear();
    outcome = RunWithoutError(Request, Host);
    ASSERT_TRUE(outcome.Load);
    EXPECT_TRUE(std::ranges::count(outcome.Load->NotLoading, "dclFMXpvxd37.bpl"));
    // The failed run put the first run's package back; it misses the same module.
    EXPECT_FALSE(LoadsInTheIdesFolder(package)) << Loader;
    EXPECT_TRUE(Contains(Loader, "error 126")) << Loader; // ERROR_MOD_NOT_FOUND
}

// One folder layout after a good run, asked of the check and of Wine's
// loader. Where Wine is known to differ from Windows, Windows is the row's
// third answer, and the check must give Windows' answer.
struct Layout {
    const char* Name;
    std::function<void(SampleCopy&)> Make;
    bool CheckPasses;
    bool WineLoads;
    std::optional<bool> WindowsLoads; // where it differs from Wine's answer
    const char* LoadedFrom;           // a module path the loader must show, or ""
    const char* CheckNames = "";      // a text the check's messages must hold, or ""
};

// Cuts the file off inside its section data.
void Cut(SampleCopy& sample, const std::string& relative) {
    std::string bytes = sample.Read(relative);
    bytes.resize(bytes.size() / 2);
    sample.Write(relative, bytes);
}

// Builds "FMXpvxd37.bpl" with the stand-in compiler from a source that
// contains only its first unit, over the copy a run put in the IDE's "bin64".
void BuildStaleRuntimePackage(SampleCopy& sample) {
    sample.MakeFolder("stale");
    sample.Write("stale\\FMXpvxd37.dpk",
                 "package FMXpvxd37;\r\n\r\nrequires\r\n  rtl,\r\n  fmx;\r\n\r\n"
                 "contains\r\n  pvxCore in '..\\lib\\Source\\pvxCore.pas';\r\n\r\n"
                 "end.\r\n");
    const std::string compiler = sample / "ide\\Bin\\dcc64.exe";
    const TExecOutcome outcome = RunProgramAndWait(
        {compiler, "\"" + compiler + "\" FMXpvxd37.dpk \"-LE" + (sample / "ide\\Bin64") + "\"",
         sample / "stale", sample / "stale\\dcc64.txt"});
    ASSERT_TRUE(outcome.Ended && outcome.ExitCode == 0) << sample.Read("stale\\dcc64.txt");
}

// "designide370.bpl" as the stand-in compiler builds it, with a delay-loaded
// module that is nowhere.
void DelayLoadMissingModule(SampleCopy& sample) {
    StandInDll designide(true, "designide370.bpl",
                         {{"rtl370.bpl", {"@System@Initialization$qqrv"}}});
    designide.Exports.push_back({"@Designintf@Initialization$qqrv", ""});
    designide.DelayImports.emplace_back("vclwinx370.bpl");
    sample.Write("ide\\bin64\\designide370.bpl", StandInDllBytes(designide));
}

const Layout Layouts[] = {
    {"Good", [](SampleCopy&) {}, true, true, std::nullopt, "bin64\\rtl370.bpl"},
    {"MissingPackage",
     [](SampleCopy& sample) { fs::remove(sample.Path("ide/Bin64/designide370.bpl")); }, false,
     false, std::nullopt, ""},
    // "...\Bpl" before "...\Bpl\Win64" on the PATH: the 32-bit copy is passed over.
    {"TwoCopiesOtherBitnessFirst",
     [](SampleCopy& sample) {
         sample.MakeFolder("win32");
         sample.MakeFolder("win64");
         fs::rename(sample.Path("ide/Bin64/rtl370.bpl"), sample.Path("win64/rtl370.bpl"));
         fs::copy_file(sample.Path("ide/Bin/rtl370.bpl"), sample.Path("win32/rtl370.bpl"));
     },
     true, true, std::nullopt, "win64\\rtl370.bpl"},
    {"TruncatedModule", [](SampleCopy& sample) { Cut(sample, "ide\\bin64\\designide370.bpl"); },
     false, false, std::nullopt, ""},
    // Wine puts a stub where an entry point is missing; Windows refuses the
    // load with error 127, as the check does.
    {"MissingEntryPoint",
     [](SampleCopy& sample) {
         std::string bytes = sample.Read("ide\\bin64\\designide370.bpl");
         // The export table's name comes before the imports' names.
         const std::size_t name = bytes.find("@Designintf@Initialization$qqrv");
         bytes[name + 1] = 'X';
         sample.Write("ide\\bin64\\designide370.bpl", bytes);
     },
     false, true, false, "", "@Designintf@Initialization$qqrv"},
    // An older build of the runtime package, from sources that lacked two of
    // its units, where the loader looks first: the design-time package imports
    // their entry points from it. Windows refuses the load; Wine puts stubs.
    {"StaleCopy", BuildStaleRuntimePackage, false, true, false, "bin64\\FMXpvxd37.bpl",
     "@Pvxcontrols@Initialization$qqrv"},
    // The module is needed only at its first call: a warning, not a failure.
    {"DelayLoadedModuleMissing", DelayLoadMissingModule, true, true, std::nullopt,
     "bin64\\designide370.bpl", "vclwinx370.bpl not found"},
};

class WindowsLoaderLayoutTest : public WindowsLoaderTest,
                                public testing::WithParamInterface<Layout> {};

TEST_P(WindowsLoaderLayoutTest, TheCheckAgreesWithTheLoader) {
    const Layout& layout = GetParam();
    const std::string package =
        Sample / "docs\\Embarcadero\\Studio\\37.0\\Bpl\\Win64\\dclFMXpvxd37.bpl";
    const TRunOutcome outcome = RunWithoutError(Request, Host);
    ASSERT_TRUE(outcome.Load && outcome.Load->Passed()) << testing::PrintToString(Host.Messages);
    layout.Make(Sample);
    // The PATH the check reads and the loader's program inherits.
    const InheritedPathWith win64(Sample / "win64");
    const InheritedPathWith win32(Sample / "win32");

    Host.Messages.clear();
    const TRunOutcome check = CheckInstalledPackages(Request, Host);
    const bool checkPasses = check.End() == TRunEnd::Completed;
    const bool wineLoads = LoadsInTheIdesFolder(package);

    EXPECT_EQ(checkPasses, layout.CheckPasses) << testing::PrintToString(Host.Messages);
    EXPECT_EQ(wineLoads, layout.WineLoads) << Loader;
    EXPECT_EQ(checkPasses, layout.WindowsLoads.value_or(layout.WineLoads));
    if (*layout.LoadedFrom) {
        EXPECT_TRUE(Contains(LowerCaseAscii(Loader), LowerCaseAscii(layout.LoadedFrom))) << Loader;
    }
    if (*layout.CheckNames) {
        EXPECT_TRUE(std::ranges::any_of(Host.Messages, [&](const std::string& line) {
            return Contains(line, layout.CheckNames);
        })) << testing::PrintToString(Host.Messages);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WindowsLoaderLayoutTest, testing::ValuesIn(Layouts),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
