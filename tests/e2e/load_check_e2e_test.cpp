// The load check on whole runs: the stand-in packages are DLLs whose imports
// name the packages they require, and the stand-in IDE holds its own.

#include "engine/load_check.h"
#include "engine/package_registration.h"
#include "tests/e2e/inherited_path.h"
#include "tests/e2e/recompile_run_fixture.h"

#include <algorithm>

namespace {

// 13 Florence with its 64-bit IDE on x64, unless a test says otherwise.
class LoadCheckRunTest : public testing::Test {
  protected:
    SampleCopy Sample{"VR_E2E_SAMPLE_FLORENCE"};
    RecordingEvents Host;
    // Built from Sample, so it has to be declared after it: members are initialized in the order
    // they are declared.
    RecompileRequest Request = Sample.Request(Florence, Platform::X64);

    std::string Log() const { return Sample.Read("lib\\recompile.log"); }
    std::string Bin64(const std::string& name) const { return Sample / ("ide\\bin64\\" + name); }
    std::string Win64Bpl(const std::string& name) const {
        return Sample / ("docs\\Embarcadero\\Studio\\37.0\\Bpl\\Win64\\" + name);
    }
    // The start of the failure message, naming the IDE of the fixture's Request; a test that runs
    // another request has to put that IDE's name in.
    std::string WillNotLoad(const std::string& package) const {
        return package + " will not load in " + CheckedIde(Request) + ": ";
    }
    // A rename does not create folders, so the target folder is made first. The file is gone from
    // ide/Bin64 afterwards and can be found only through a search path that names the new folder.
    void MoveOutOfTheIde(const std::string& name, const std::string& folder) const {
        Sample.MakeFolder(folder);
        fs::rename(Sample.Path("ide/Bin64/" + name), Sample.Path(folder + "/" + name));
    }
    // Sets the PATH kept in the IDE's own settings, not the one this process hands on, which
    // InheritedPathWith changes.
    void SetIdePath(const std::string& value) const {
        PutValue(Request.SysProps.EnvironmentKey, "PATH", value);
    }
    bool Shows(const std::string& line) const {
        return std::ranges::count(Host.Messages, line) > 0;
    }
    // A failed run's end: the run failed as a package that did not compile,
    // and left the IDE as it was.
    void ExpectRolledBack(const TRunOutcome& outcome, const IdeState& before,
                          const std::string& failed) const {
        EXPECT_EQ(outcome.End(), TRunEnd::SomeFailed);
        EXPECT_EQ(outcome.Ide, TIdeState::RolledBack);
        EXPECT_EQ(Host.Messages.back(), RolledBackLine(failed, Request));
        // The state in before must be read after the test has changed the sample and before the
        // run; otherwise the test's own change could show as a difference.
        EXPECT_EQ(ReadIdeState(Sample, Request), before);
    }
};

TEST_F(LoadCheckRunTest, AGoodRunPassesAndTheLogKeepsTheResolution) {
    const TRunOutcome outcome = RunWithoutError(Request, Host);

    // ASSERT, because the lines below dereference outcome.Load.
    ASSERT_TRUE(outcome.Load) << testing::PrintToString(Host.Messages);
    EXPECT_TRUE(outcome.Load->Passed());
    // Three packs with a runtime and a dcl package each make 6.
    EXPECT_EQ(outcome.Load->Checked, 6);
    EXPECT_TRUE(Shows(AllLoadLine(6, Request)));
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "  1. " + DisplayPath(Sample / "ide\\bin64") +
                                  " (the IDE's program folder)\r\n"));
    EXPECT_TRUE(Contains(log, "Loading " + DisplayPath(Win64Bpl("dclFMXpvxd37.bpl")) + ":\r\n"));
    // The checked package lies in the Bpl\Win64 folder, but what it needs is found in ide\bin64,
    // the first entry of the search order.
    EXPECT_TRUE(Contains(log, "  designide370.bpl (needed by dclFMXpvxd37.bpl): " +
                                  DisplayPath(Bin64("designide370.bpl")) +
                                  " (the IDE's program folder)\r\n"));
    // The delivered runtime package, as the design-time one finds it.
    EXPECT_TRUE(Contains(log, "  FMXpvxd37.bpl (needed by dclFMXpvxd37.bpl): " +
                                  DisplayPath(Bin64("FMXpvxd37.bpl")) +
                                  " (the IDE's program folder)\r\n"));
}

TEST_F(LoadCheckRunTest, AMissingIdePackageFailsTheRunNamingItAndTheChain) {
    // Only the three dcl packages fail without this one, hence 3 of 6 below; the runtime packages
    // still load.
    fs::remove(Sample.Path("ide/Bin64/designide370.bpl"));
    const IdeState before = ReadIdeState(Sample, Request);

    const TRunOutcome outcome = RunWithoutError(Request, Host);

    for (const char* package : {"dclFMXpvxd37.bpl", "dclFMXpvxcd37.bpl", "dclFMXpvxed37.bpl"})
        EXPECT_TRUE(Shows(WillNotLoad(package) + "designide370.bpl not found (needed by " +
                          package +
                          "); install it, or add the folder that holds it to the IDE's PATH"))
            << package;
    ExpectRolledBack(outcome, before, "3 of 6 packages will not load in " + CheckedIde(Request));
    EXPECT_TRUE(Contains(Log(), "  designide370.bpl (needed by dclFMXpvxd37.bpl): not found\r\n"));
}

// "...\Bpl" before "...\Bpl\Win64" on the PATH: the 64-bit IDE's loader
// passes over the 32-bit package and takes the 64-bit one further on.
TEST_F(LoadCheckRunTest, A32BitPackageFoundFirstIsPassedOver) {
    // With the 64-bit file still in the IDE's folder the search would end there and not reach the
    // PATH.
    MoveOutOfTheIde("rtl370.bpl", "win64");
    Sample.MakeFolder("win32");
    fs::copy_file(Sample.Path("ide/Bin/rtl370.bpl"), Sample.Path("win32/rtl370.bpl"));
    // win32 comes first, so the 32-bit copy is met before the 64-bit one; the log must name the
    // one in win64.
    SetIdePath((Sample / "win32") + ";" + (Sample / "win64"));

    const TRunOutcome outcome = RunWithoutError(Request, Host);

    EXPECT_EQ(outcome.End(), TRunEnd::Completed) << testing::PrintToString(Host.Messages);
    EXPECT_TRUE(Contains(Log(), "  rtl370.bpl (needed by FMXpvxd37.bpl): " +
                                    DisplayPath(Sample / "win64\\rtl370.bpl") +
                                    " (the IDE's PATH)\r\n"))
        << Log();
}

// Where no module of the IDE's bitness is found, the other IDE's is named,
// and left to it.
TEST_F(LoadCheckRunTest, A32BitPackageAloneIsNamedAndLeftToTheOtherIde) {
    // The 32-bit file takes the 64-bit one's place under the same name, so the search finds a file
    // but none of the right bitness.
    fs::remove(Sample.Path("ide/Bin64/rtl370.bpl"));
    fs::copy_file(Sample.Path("ide/Bin/rtl370.bpl"), Sample.Path("ide/Bin64/rtl370.bpl"));
    const IdeState before = ReadIdeState(Sample, Request);

    const TRunOutcome outcome = RunWithoutError(Request, Host);

    EXPECT_TRUE(Shows(WillNotLoad("FMXpvxd37.bpl") +
                      "rtl370.bpl not found as a 64-bit module, only as a 32-bit module " +
                      DisplayPath(Bin64("rtl370.bpl")) +
                      ", which the loader passes over (needed by FMXpvxd37.bpl); leave that one "
                      "to the IDE it is built for, and install the 64-bit rtl370.bpl, or add the "
                      "folder that holds it to the IDE's PATH"))
        << testing::PrintToString(Host.Messages);
    ExpectRolledBack(outcome, before, "6 of 6 packages will not load in " + CheckedIde(Request));
}

// $(PATH) in the IDE's own PATH stands for the PATH it inherits.
TEST_F(LoadCheckRunTest, ADependencyOnTheIdesOwnPathIsFoundOnlyThere) {
    MoveOutOfTheIde("designide370.bpl", "inherited");
    // Each file is now reachable by one route only: designide370.bpl through the inherited PATH,
    // fmx370.bpl through the IDE's PATH set further down.
    MoveOutOfTheIde("fmx370.bpl", "own");
    // Lives to the end of the test, so both runs inherit the folder.
    const InheritedPathWith inherited(Sample / "inherited");
    const IdeState before = ReadIdeState(Sample, Request);

    TRunOutcome outcome = RunWithoutError(Request, Host);
    EXPECT_TRUE(Shows(WillNotLoad("FMXpvxd37.bpl") +
                      "fmx370.bpl not found (needed by FMXpvxd37.bpl); install it, or add the "
                      "folder that holds it to the IDE's PATH"));
    ExpectRolledBack(outcome, before, "6 of 6 packages will not load in " + CheckedIde(Request));

    // The first part leads from the IDE's folder up to <sample>\own for fmx370.bpl, the second to
    // the inherited PATH for designide370.bpl. The lower-case $(path) must work like $(PATH).
    SetIdePath("$(BDS)\\..\\own;$(path)");
    // Host keeps its messages from run to run; without this, a failure's printout would include
    // those of the first run.
    Host.Messages.clear();
    outcome = RunWithoutError(Request, Host);
    EXPECT_EQ(outcome.End(), TRunEnd::Completed) << testing::PrintToString(Host.Messages);
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "  PATH: the IDE's \"PATH\" = \"$(BDS)\\..\\own;$(path)\" of "));
    EXPECT_TRUE(Contains(log, " (the IDE's PATH)\r\n"));
}

TEST_F(LoadCheckRunTest, AStaleCopyEarlierOnThePathIsNamedWithBothPaths) {
    RecompileRequest request = Sample.Request(Florence, Platform::X32);
    request.RecompileChartPack = request.RecompileExportPack = false;
    // Another package of that name in the 32-bit IDE's folder, before the system folder.
    const std::string stale = Sample / "ide\\Bin\\FMXpvxd37.bpl";
    // fmx370.bpl under another name serves as the stale copy: a 32-bit package that differs from
    // the one the run puts in sys.
    fs::copy_file(Sample.Path("ide/Bin/fmx370.bpl"), Sample.Path("ide/Bin/FMXpvxd37.bpl"));

    const TRunOutcome outcome = RunWithoutError(request, Host);

    EXPECT_EQ(outcome.End(), TRunEnd::SomeFailed);
    // WillNotLoad names the 64-bit IDE of the fixture's Request, so that name is cut out and the
    // 32-bit IDE's put in. It begins at offset 34: 16 characters of "dclFMXpvxd37.bpl" and 18 of "
    // will not load in ".
    const std::string line = WillNotLoad("dclFMXpvxd37.bpl")
                                 .replace(std::string("dclFMXpvxd37.bpl will not load in ").size(),
                                          CheckedIde(Request).size(), CheckedIde(request));
    // Found by its start and then checked piece by piece, since the file details in between are
    // not fixed.
    const auto shown = std::ranges::find_if(
        Host.Messages, [&](const std::string& message) { return message.starts_with(line); });
    ASSERT_NE(shown, Host.Messages.end()) << testing::PrintToString(Host.Messages);
    EXPECT_TRUE(shown->starts_with(line + DisplayPath(stale) + " would be loaded instead of " +
                                   DisplayPath(Sample / "sys\\FMXpvxd37.bpl") + " (" +
                                   DisplayPath(stale) + ": "));
    EXPECT_TRUE(shown->ends_with("; remove the old copy " + DisplayPath(stale))) << *shown;
    EXPECT_TRUE(Contains(*shown, " bytes; " + DisplayPath(Sample / "sys\\FMXpvxd37.bpl") + ": "));
}

TEST_F(LoadCheckRunTest, ThePackageTheIdeHadDisabledIsReEnabledAndBackAfterARollBack) {
    const std::string disabledKey = DisabledPackagesKey(Request.SysProps.KnownPackagesKey);
    const std::string package = Win64Bpl("dclFMXpvxd37.bpl");
    PutValue(disabledKey, package, "Vantrel FMX");

    RunWithoutError(Request, Host);
    EXPECT_TRUE(Shows("Re-enabled " + DisplayPath(package) + " (the IDE had disabled it)"));
    // Re-enabling takes the entry out of the disabled list, which held only this one.
    EXPECT_TRUE(KnownPackages(disabledKey).empty());

    // A run that fails puts the IDE's list back as it found it.
    PutValue(disabledKey, package, "Vantrel FMX");
    // This run fails only after the package was re-enabled, so the message shows again although
    // the entry is put back.
    fs::remove(Sample.Path("ide/Bin64/designide370.bpl"));
    Host.Messages.clear();
    RunWithoutError(Request, Host);
    EXPECT_TRUE(Shows("Re-enabled " + DisplayPath(package) + " (the IDE had disabled it)"));
    // Compared whole: the one entry, with its description, and no other.
    EXPECT_EQ(KnownPackages(disabledKey), (Values{{package, "Vantrel FMX"}}));
}

} // namespace
