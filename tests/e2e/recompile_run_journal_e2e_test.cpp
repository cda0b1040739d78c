// All or nothing: a run that does not compile every chosen package, or that
// an error ends, leaves the IDE's packages and registry values as it found
// them; one that compiles them all keeps its changes and no journal.

#include "engine/ide_changes.h"
#include "tests/e2e/recompile_run_fixture.h"

namespace {

const char* const DesignTimeError = "{standin: Error: E2003 Undeclared identifier: 'Foo'}\r\n";

class RecompileRunJournalTest : public RecompileRunTest {
  protected:
    // The main package only.
    RecompileRequest MainPackRequest() const {
        RecompileRequest request = Sample.Request(0);
        request.RecompileChartPack = request.RecompileExportPack = false;
        return request;
    }
    IdeState State(const RecompileRequest& request) const { return ReadIdeState(Sample, request); }
};

TEST_F(RecompileRunJournalTest, AFirstRunWhoseDesignTimePackageFailsLeavesNothing) {
    AddToSource("dclFMXpvxd18.dpk", DesignTimeError);
    const RecompileRequest request = MainPackRequest();
    const IdeState before = State(request);

    RunWithoutError(request, Host);

    EXPECT_EQ(State(request), before);
    // Only the IDE's own packages lie there before.
    EXPECT_TRUE(std::ranges::none_of(before.Files, [](const auto& file) {
        return Contains(file.first, "pvx");
    })) << testing::PrintToString(before);
    ASSERT_GE(Host.Messages.size(), 2u);
    EXPECT_EQ(Host.Messages.end()[-2],
              "Restored the IDE's packages as they were before this run (3 files, 0 registry "
              "values)");
    EXPECT_EQ(Host.Messages.back(), RolledBackLine("1 of 2 packages not compiled", request));
    const std::string log = Log();
    for (const std::string& file : {Bpl("FMXpvxd18.bpl"), (Sample / "sys") + "\\FMXpvxd18.bpl"})
        EXPECT_TRUE(
            Contains(log, "Removed " + DisplayPath(file) + ", which was not there before\r\n"))
            << file;
    EXPECT_TRUE(JournalFiles(Sample).empty());
}

TEST_F(RecompileRunJournalTest, ASecondRunThatFailsLeavesTheFirstRunsStateByteForByte) {
    RecompileRequest request = MainPackRequest();
    RunWithoutError(request, Host);
    ASSERT_EQ(Host.Messages.back(), "Done");
    EXPECT_TRUE(JournalFiles(Sample).empty()); // a successful run: no journal, no backup
    const IdeState first = State(request);
    ASSERT_EQ(first.Packages.size(), 1u);

    // Other defines make other packages, so that restoring them shows.
    request.TeeName = "TeeChart2019";
    AddToSource("dclFMXpvxd18.dpk", DesignTimeError);
    RecordingHost second;
    RunWithoutError(request, second);

    EXPECT_EQ(State(request), first);
    EXPECT_TRUE(Contains(second.Messages.end()[-2], " (3 files, 0 registry values)"))
        << second.Messages.end()[-2];
    EXPECT_TRUE(Contains(Log(), "Restored " + DisplayPath(Bpl("FMXpvxd18.bpl")) + "\r\n"));
    EXPECT_TRUE(JournalFiles(Sample).empty());
}

TEST_F(RecompileRunJournalTest, AFailingSecondGroupRestoresKnownPackagesAndTheLibraryPath) {
    RecompileRequest request = Sample.Request(0);
    request.RecompileExportPack = false;
    const std::string& key = request.SysProps.KnownPackagesKey;
    PutKnownPackage(key, "C:\\Old Vantrel\\Bpl\\dclFMXpvxd18.bpl", "Vantrel FMX");
    PutKnownPackage(key, "C:\\Other\\dclOther.bpl", "Other");
    PutSearchPath(request.SysProps.LibraryKey, "$(BDSLIB)\\$(Platform)\\release");
    AddToSource("ChartPack\\dclFMXpvxcd18.dpk", DesignTimeError);
    const IdeState before = State(request);

    RunWithoutError(request, Host);

    EXPECT_TRUE(std::ranges::find(Host.Messages, InstalledLine("dclFMXpvxd18.bpl",
                                                               "Vantrel FMX")) !=
                Host.Messages.end()); // the first group did register its package
    EXPECT_EQ(State(request), before);
    EXPECT_EQ(Host.Messages.end()[-2],
              "Restored the IDE's packages as they were before this run (8 files, 2 registry "
              "values)");
    const std::string log = Log();
    EXPECT_TRUE(
        Contains(log, "Restored the registry value \"C:\\Old Vantrel\\Bpl\\dclFMXpvxd18.bpl\" of "
                      "HKEY_CURRENT_USER\\" +
                          key + "\r\n"));
    EXPECT_TRUE(Contains(log, "Deleted the registry value \"" + Bpl("dclFMXpvxd18.bpl") +
                                  "\" of HKEY_CURRENT_USER\\" + key +
                                  ", which was not there before\r\n"));
}

TEST_F(RecompileRunJournalTest, ADeliveryThatFailsAfterOthersRestoresThem) {
    const RecompileRequest request = MainPackRequest();
    // A folder where the runtime package goes into the system folder fails its
    // delivery after the package went to the BPL and DCP folders; the run goes
    // on with the design-time package, which is delivered and registered.
    fs::create_directories(Sample.Path("sys/FMXpvxd18.bpl"));
    fs::create_directories(Sample.Path("docs/RAD Studio/11.0/Bpl"));
    Sample.Write("docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl", "the installed runtime package");
    const IdeState before = State(request);

    RunWithoutError(request, Host);

    EXPECT_EQ(State(request), before);
    ASSERT_GE(Host.Messages.size(), 2u);
    EXPECT_EQ(Host.Messages.end()[-2],
              "Restored the IDE's packages as they were before this run (4 files, 1 registry "
              "value)");
    EXPECT_EQ(Host.Messages.back(), RolledBackLine("1 of 2 packages not delivered", request));
    // The registration the pane announced is said to be taken back.
    const auto tookBack = std::ranges::find_if(Host.Messages, [](const std::string& line) {
        return line.starts_with("Took back the registration of ");
    });
    ASSERT_NE(tookBack, Host.Messages.end());
    EXPECT_TRUE(tookBack->ends_with("dclFMXpvxd18.bpl")) << *tookBack;
    EXPECT_TRUE(JournalFiles(Sample).empty());
    EXPECT_TRUE(InWorkDir());
}

// A run stopped after a delivery (here: its journal left as a kill leaves
// it) is rolled back by the next start.
TEST_F(RecompileRunJournalTest, TheNextStartRollsBackAStoppedRun) {
    const RecompileRequest request = MainPackRequest();
    Sample.Write("sys\\FMXpvxd18.bpl", "the installed runtime package");
    PutKnownPackage(request.SysProps.KnownPackagesKey, "C:\\Old\\dclFMXpvxd18.bpl", "Vantrel FMX");
    const IdeState before = State(request);
    Sample.Write("stopped.bpl", "a package of the stopped run");
    {
        TIdeChanges changes(request.WorkDir);
        for (const std::string& target :
             {(Sample / "sys") + "\\FMXpvxd18.bpl", (Sample / "sys") + "\\FMXpvxcd18.bpl"})
            changes.CopyFile(Sample / "stopped.bpl", target);
        changes.DeleteValue(request.SysProps.KnownPackagesKey, "C:\\Old\\dclFMXpvxd18.bpl");
        changes.WriteString(request.SysProps.LibraryKey, "Search Path", "C:\\Stopped");
    } // neither committed nor rolled back
    ASSERT_NE(State(request), before);
    EXPECT_EQ(JournalFiles(Sample).size(), 2u); // the journal and one backup

    EXPECT_EQ(RecoverStoppedRun(request.WorkDir),
              "The previous run was stopped; restored the IDE's packages as they were before it "
              "(2 files, 2 registry values)");

    EXPECT_EQ(State(request), before);
    EXPECT_TRUE(JournalFiles(Sample).empty());
    EXPECT_EQ(RecoverStoppedRun(request.WorkDir), std::nullopt);
}

TEST_F(RecompileRunJournalTest, AJournalWithoutEntriesIsRemovedAndTheRunGoesOn) {
    Sample.Write("lib\\recompile.journal", "Vantrel FMX recompile journal 1\r\n");
    const RecompileRequest request = MainPackRequest();

    EXPECT_EQ(RecoverStoppedRun(request.WorkDir),
              "The previous run was stopped; restored the IDE's packages as they were before it "
              "(0 files, 0 registry values)");
    EXPECT_TRUE(JournalFiles(Sample).empty());
    RunWithoutError(request, Host);
    EXPECT_EQ(Host.Messages.back(), "Done");
}

struct UnreadableJournalCase {
    const char* Name;
    const char* Text;
    int Line;
};

class RecompileRunUnreadableJournalTest
    : public RecompileRunTest,
      public testing::WithParamInterface<UnreadableJournalCase> {};

TEST_P(RecompileRunUnreadableJournalTest, IsNamedAndLeftAlone) {
    const std::string journal = Sample / ("lib\\" + std::string(JournalFileName));
    Sample.Write("lib\\recompile.journal", GetParam().Text);
    Sample.Write("lib\\recompile.journal.1", "a backup");

    try {
        RecoverStoppedRun(Sample.Request(0).WorkDir);
        FAIL() << "the journal was taken";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.Message(),
                  "Cannot read the journal \"" + DisplayPath(journal) + "\": line " +
                      std::to_string(GetParam().Line) +
                      " is not a journal line. It is left as it is; restore the IDE's packages "
                      "it names by hand, then delete it.");
    }
    EXPECT_EQ(Sample.Read("lib\\recompile.journal"), GetParam().Text);
    EXPECT_EQ(Sample.Read("lib\\recompile.journal.1"), "a backup");
    // Nor does a run start over it.
    FailedRun(Sample.Request(0), Host);
    EXPECT_EQ(Sample.Read("lib\\recompile.journal"), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RecompileRunUnreadableJournalTest,
    testing::Values(
        UnreadableJournalCase{"Empty", "", 1},
        UnreadableJournalCase{"OtherVersion", "Vantrel FMX recompile journal 2\r\n", 1},
        UnreadableJournalCase{"UnknownKind",
                              "Vantrel FMX recompile journal 1\r\nfolder\tC:\\x\tabsent\r\n", 2},
        UnreadableJournalCase{"BackupOutsideTheFolder",
                              "Vantrel FMX recompile journal 1\r\nfile\tC:\\x\t..\\x\r\n", 2},
        UnreadableJournalCase{"BadEscape",
                              "Vantrel FMX recompile journal 1\r\nfile\tC:\\%4\tabsent\r\n", 2},
        UnreadableJournalCase{"BadNumber",
                              "Vantrel FMX recompile journal 1\r\nfile\tC:\\x\tabsent\r\n"
                              "value\tHKEY_CURRENT_USER\tSoftware\\X\tN\tdword\ttwelve\r\n",
                              3}),
    [](const testing::TestParamInfo<UnreadableJournalCase>& info) { return info.param.Name; });

} // namespace
