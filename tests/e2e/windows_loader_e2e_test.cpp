// Windows' own loader agrees with the load check on the 64-bit stand-ins: a
// delivered design-time package that the check passes loads in a program in
// the 64-bit IDE's folder, and one the check fails for a missing module does not.

#include "tests/e2e/recompile_run_fixture.h"
#include "util/exec.h"
#include "util/path.h"

namespace {

class WindowsLoaderTest : public testing::Test {
  protected:
    SampleCopy Sample{"VR_E2E_SAMPLE_FLORENCE"};
    RecordingHost Host;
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

} // namespace
