// A runtime package that a running program holds open cannot be replaced:
// the run must refuse before it changes anything, and a roll-back that meets
// one must keep what it could not restore. Only Windows locks files.

#include "engine/ide_changes.h"
#include "tests/e2e/recompile_run_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/file_attributes.h"
#include "util/running_programs.h"

namespace {

struct HeldCase {
    const char* Name;
    int PlatformIndex;
    const char* Target; // where the run would copy the main runtime package
};

// Waits until the holding program has the file open.
bool HeldSoon(const std::string& path) {
    return Eventually([&path] { return FileInUse(path); });
}

class RecompileRunHeldPackageTest : public RecompileRunTest,
                                    public testing::WithParamInterface<HeldCase> {};

TEST_P(RecompileRunHeldPackageTest, EndsTheRunBeforeAnythingChanges) {
    const RecompileRequest request = Sample.Request(GetParam().PlatformIndex);
    const std::string held = Sample / GetParam().Target;
    Sample.Write(GetParam().Target, "a loaded runtime package");
    const UntouchedState untouched(Sample, request.SysProps.LibraryKey);
    {
        const BackgroundProgram holder(StandIn("holdfile.exe").string(), {held});
        ASSERT_TRUE(HeldSoon(held));
        EXPECT_EQ(FailedRun(request, Host).StopMessage(),
                  DisplayPath(held) + " is in use by a running program; close the "
                                      "programs that use Vantrel runtime packages and "
                                      "start again.");
    } // the holder ends: the file can be read again
    untouched.Expect();
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_EQ(Sample.Read(GetParam().Target), "a loaded runtime package");
}

INSTANTIATE_TEST_SUITE_P(Platforms, RecompileRunHeldPackageTest,
                         testing::Values(HeldCase{"X32SystemFolder", 0, "sys\\FMXpvxcd18.bpl"},
                                         HeldCase{"X64Bin64", 1, "ide\\Bin64\\FMXpvxed18.bpl"}),
                         [](const testing::TestParamInfo<HeldCase>& info) {
                             return info.param.Name;
                         });

// The BPL folder is checked as the system folder is: a held package there and
// a read-only one are both named, and the run goes through once both are free.
TEST_F(RecompileRunTest, HeldAndReadOnlyPackagesInTheBplFolderAreNamedEach) {
    const RecompileRequest request = Sample.Request(0);
    const std::string bplFolder = "docs\\RAD Studio\\11.0\\Bpl\\";
    Sample.MakeFolder(bplFolder);
    for (const char* name : {"FMXpvxd18.bpl", "FMXpvxcd18.bpl"})
        Sample.Write(bplFolder + name, "an installed runtime package");
    const std::string readOnly = Sample / (bplFolder + "FMXpvxd18.bpl");
    const std::string held = Sample / (bplFolder + "FMXpvxcd18.bpl");
    SetReadOnly(readOnly, true);
    const UntouchedState untouched(Sample, request.SysProps.LibraryKey);
    {
        const BackgroundProgram holder(StandIn("holdfile.exe").string(), {held});
        ASSERT_TRUE(HeldSoon(held));
        EXPECT_EQ(FailedRun(request, Host).StopMessage(),
                  readOnly +
                      " is read-only, and the run would replace it: clear its read-only "
                      "attribute and start again.\r\n" +
                      held +
                      " is in use by a running program; close the programs that use Vantrel "
                      "runtime packages and start again.");
    }
    untouched.Expect();
    EXPECT_TRUE(JournalFiles(Sample).empty());
    SetReadOnly(readOnly, false);
    RunWithoutError(request, Host);
    EXPECT_EQ(Host.Messages.back(), "Done");
    EXPECT_NE(Sample.Read(bplFolder + "FMXpvxcd18.bpl"), "an installed runtime package");
}

TEST_F(RecompileRunTest, ARollBackThatCannotRestoreAHeldFileKeepsTheJournalForTheNextStart) {
    const RecompileRequest request = Sample.Request(0);
    const std::string held = (Sample / "sys") + "\\FMXpvxd18.bpl";
    const std::string added = (Sample / "sys") + "\\FMXpvxcd18.bpl";
    Sample.Write("sys\\FMXpvxd18.bpl", "the installed runtime package");
    Sample.Write("failed.bpl", "a package of the failed run");
    {
        TIdeChanges changes(request.WorkDir);
        for (const std::string& target : {held, added})
            changes.CopyFile(Sample / "failed.bpl", target);
        const BackgroundProgram holder(StandIn("holdfile.exe").string(), {held});
        ASSERT_TRUE(HeldSoon(held));
        try {
            changes.RollBack();
            FAIL() << "the roll-back passed over a held file";
        } catch (const Exception& error) {
            EXPECT_TRUE(Contains(error.Message(), "\"" + held + "\"")) << error.Message();
            EXPECT_TRUE(Contains(error.Message(), "The journal " + request.WorkDir +
                                                      "recompile.journal keeps them; the next "
                                                      "start tries again."))
                << error.Message();
        }
        EXPECT_EQ(JournalFiles(Sample), Lines{"recompile.journal"});
        EXPECT_EQ(Backups(Sample).size(), 1u);
        EXPECT_FALSE(Sample.Exists("sys\\FMXpvxcd18.bpl")); // what could be restored was
    }                                                       // the holder ends

    EXPECT_EQ(RecoverSample(Sample),
              "The previous run was stopped; restored the IDE's packages as they were before it "
              "(1 file, 0 registry values)");
    EXPECT_EQ(Sample.Read("sys\\FMXpvxd18.bpl"), "the installed runtime package");
    EXPECT_TRUE(JournalFiles(Sample).empty());
}

// A package in the IDE's BPL folder held by a running program: the checks
// before a run refuse it, and the IDE's changes, should they meet it all the
// same, cannot move it aside; neither leaves a backup that could fail later runs.
TEST_F(RecompileRunTest, AHeldBplLeavesNothingThatBlocksTheRunsAfterIt) {
    const RecompileRequest request = MainPackRequest();
    Sample.MakeFolder("docs/RAD Studio/11.0/Bpl");
    Sample.Write("docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl", "the installed package");
    Sample.Write("new.bpl", "the new package");
    const std::string held = Sample / "docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl";
    {
        const BackgroundProgram holder(StandIn("holdfile.exe").string(), {held});
        ASSERT_TRUE(HeldSoon(held));
        {
            TIdeChanges changes(request.WorkDir);
            EXPECT_THROW(changes.CopyFile(Sample / "new.bpl", held), EFileError);
            EXPECT_FALSE(changes.RollBack().Any());
        }
        RunRecompile(request, Host);
        EXPECT_TRUE(Host.Messages.empty() || Host.Messages.back() != "Done");
    }
    EXPECT_EQ(Sample.Read("docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl"), "the installed package");
    EXPECT_TRUE(Backups(Sample).empty());
    EXPECT_TRUE(JournalFiles(Sample).empty());
    for (int run = 0; run < 2; ++run) {
        RecordingEvents next;
        RunWithoutError(request, next);
        EXPECT_EQ(next.Messages.back(), "Done") << run;
        EXPECT_TRUE(Backups(Sample).empty());
    }
}

} // namespace
