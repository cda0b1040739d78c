// Runs that meet a full disk, a missing system folder or another run of the
// same installation: no file is left half written, and nothing is reported
// as a success that was not one.

#include "engine/run_targets.h"
#include "tests/e2e/recompile_run_fixture.h"
#include "tests/support/full_disk.h"
#include "util/fs.h"

namespace {

// The lines that report the main runtime package not delivered to `target`.
void ExpectNotDelivered(const Lines& messages, const std::string& target,
                        const std::string& reason) {
    ASSERT_GE(messages.size(), 3u);
    const std::string line = "Cannot deliver " + DisplayPath(target) + ": ";
    EXPECT_TRUE(messages[0].starts_with(line + reason)) << messages[0];
    EXPECT_EQ(messages[1], "FMXpvxd18.dpk not delivered!");
    EXPECT_EQ(messages[2], "");
}

struct FullFolderCase {
    const char* Name;
    bool BplFolder; // else the system folder is full
};

class RecompileRunFullFolderTest : public RecompileRunTest,
                                   public testing::WithParamInterface<FullFolderCase> {};

TEST_P(RecompileRunFullFolderTest, KeepsTheOldPackageAndReportsItNotDelivered) {
    const FullDisk disk("e2e");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Missing();
    RecompileRequest request = Sample.Request(0);
    request.RecompileChartPack = request.RecompileExportPack = false;
    std::string folder = disk.Path();
    if (GetParam().BplFolder) {
        folder = disk / "Bpl";
        CreateFolder(folder);
        request.SysProps.BplDir = folder;
    } else {
        request.SystemDir = folder;
    }
    const std::string target = folder + "\\FMXpvxd18.bpl";
    const std::string good(127, 'g');
    WriteFileBytes(target, good);
    disk.Fill();

    RunWithoutError(request, Host);

    // The reason is the system's: the temporary file could not be created or written.
    ExpectNotDelivered(Host.Messages, target, "Cannot ");
    EXPECT_TRUE(Contains(Host.Messages[0], "file \"" + DisplayPath(target) + "\". "))
        << Host.Messages[0];
    EXPECT_EQ(ReadFileBytes(target), good);
    const std::vector<std::string> left = disk.Names(GetParam().BplFolder ? "Bpl" : "");
    EXPECT_TRUE(std::ranges::none_of(left, [](const std::string& name) {
        return name.starts_with('.');
    })) << "a temporary file is left";
    EXPECT_TRUE(Contains(Log(), Host.Messages[0] + "\r\n"));
    EXPECT_FALSE(Contains(Log(), "CopyFile "));
    if (GetParam().BplFolder) {
        EXPECT_EQ(Host.Messages[4], "dclFMXpvxd18.dpk not delivered!");
        EXPECT_TRUE(KnownPackages(request.SysProps.KnownPackagesKey).empty());
    } else {
        EXPECT_EQ(Host.Messages[3], "dclFMXpvxd18.dpk compiled");
        // Not every package arrived: the one delivered to the BPL folder is taken back.
        EXPECT_FALSE(FileExists(Sample / "docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl"));
    }
    // A library path to packages that did not arrive would point the IDE at old ones.
    EXPECT_EQ(Host.Messages.back(),
              RolledBackLine(GetParam().BplFolder ? "2 of 2 packages not delivered"
                                                  : "1 of 2 packages not delivered",
                             request));
    EXPECT_EQ(SearchPath(request.SysProps.LibraryKey), "(none)");
}

INSTANTIATE_TEST_SUITE_P(Folders, RecompileRunFullFolderTest,
                         testing::Values(FullFolderCase{"SystemFolder", false},
                                         FullFolderCase{"BplFolder", true}),
                         [](const testing::TestParamInfo<FullFolderCase>& info) {
                             return info.param.Name;
                         });

struct MissingFolderCase {
    const char* Name;
    int PlatformIndex;
    const char* Folder; // below the sample copy, where the runtime package should go
};

class RecompileRunMissingFolderTest : public RecompileRunTest,
                                      public testing::WithParamInterface<MissingFolderCase> {};

TEST_P(RecompileRunMissingFolderTest, SaysSoAndCountsThePackageNotDelivered) {
    RecompileRequest request = Sample.Request(GetParam().PlatformIndex);
    request.RecompileChartPack = request.RecompileExportPack = false;
    const std::string folder = Sample / GetParam().Folder;
    std::filesystem::remove_all(Sample.Path(GetParam().Folder));
    request.SystemDir = Sample / "sys";
    if (GetParam().PlatformIndex == 0)
        request.SystemDir = folder;

    RunWithoutError(request, Host);

    ExpectNotDelivered(Host.Messages, folder + "\\FMXpvxd18.bpl",
                       "the folder " + DisplayPath(folder) + " does not exist");
    EXPECT_FALSE(Sample.Exists(GetParam().Folder));
    EXPECT_FALSE(Contains(Log(), "CopyFile "));
    EXPECT_TRUE(Contains(Log(), Host.Messages[0] + "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Platforms, RecompileRunMissingFolderTest,
                         testing::Values(MissingFolderCase{"X32SystemFolder", 0, "windows"},
                                         MissingFolderCase{"X64Bin64", 1, "ide\\Bin64"}),
                         [](const testing::TestParamInfo<MissingFolderCase>& info) {
                             return info.param.Name;
                         });

TEST_F(RecompileRunTest, ARunOfTheSameInstallationElsewhereRefusesThisOneUntilItEnds) {
    const RecompileRequest request = Sample.Request(0);
    const UntouchedState untouched(Sample, request.SysProps.LibraryKey);
    std::unique_ptr<BackgroundProgram> other = HoldRunLock(Sample, Sample / "lib\\recompile.lock");

    const std::string busy = "Another recompile is running in " + DisplayPath(Sample / "lib") +
                             " (process " + std::to_string(other->Id()) + ")";
    EXPECT_EQ(RefusedRun(request, Host).StopMessage(), busy);
    untouched.Expect();
    EXPECT_TRUE(Host.Messages.empty());

    // As one target of a run over targets: refused, not failed.
    const TTargetsOutcome targets = RunTargets({request}, request.VersionText, Host);
    EXPECT_EQ(targets.RefusedCount(), 1);
    EXPECT_EQ(Host.Messages,
              (Lines{"[1/1] RAD Studio XE4, x32", busy, "Summary:",
                     "[1/1] RAD Studio XE4, x32: Refused: " + busy + "; nothing was changed",
                     "Refused: another recompile held 1 of 1 target (RAD Studio XE4, x32), which "
                     "did not run."}));
    untouched.Expect();
    Host.Messages.clear();

    other.reset(); // killed: the system releases its lock
    RunWithoutError(request, Host);
    EXPECT_EQ(Host.Messages.back(), "Done");
}

} // namespace
