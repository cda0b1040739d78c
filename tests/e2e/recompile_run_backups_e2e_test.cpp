// The backups of a run lie beside the files it replaces, moved there: a
// roll-back needs no room, a link stays the link it was, a read-only package
// is the user's, and a backup that cannot be removed never blocks a later run.

#include "engine/ide_changes.h"
#include "tests/e2e/recompile_run_fixture.h"
#include "tests/support/file_attributes.h"
#include "tests/support/full_disk.h"
#include "util/fs.h"
#include "util/registry.h"

#include <memory>

namespace {

class RecompileRunBackupsTest : public RecompileRunTest {
  protected:
    std::string BplFolder() const { return Sample / "docs\\RAD Studio\\11.0\\Bpl"; }
};

// --- Links ---

struct LinkCase {
    const char* Name;
    bool Relative;
};

class RecompileRunLinkedBackupTest : public RecompileRunBackupsTest,
                                     public testing::WithParamInterface<LinkCase> {};

// "BPL\FMXpvxd18.bpl" is a link to a shared copy (which the checks before a
// run refuse; here the IDE's changes meet one all the same): the link is
// moved aside as itself and put back, and the copy keeps the last good build.
TEST_P(RecompileRunLinkedBackupTest, ARollBackPutsBackTheLinkAndTheCopyKeepsItsBytes) {
    Sample.MakeFolder("docs/RAD Studio/11.0/Bpl");
    Sample.MakeFolder("shared");
    Sample.Write("shared\\FMXpvxd18.bpl", "the last good build");
    Sample.Write("failed.bpl", "the failed build");
    const fs::path link = Sample.Path("docs/RAD Studio/11.0/Bpl/FMXpvxd18.bpl");
    const fs::path target = GetParam().Relative ? fs::path("../../../../shared/FMXpvxd18.bpl")
                                                : Sample.Path("shared/FMXpvxd18.bpl");
    if (!MakeLink(target, link))
        GTEST_SKIP() << "this file system holds no links";
    {
        TIdeChanges changes(Sample.Request(0).WorkDir);
        changes.CopyFile(Sample / "failed.bpl", BplFolder() + "\\FMXpvxd18.bpl");
        EXPECT_EQ(Sample.Read("shared\\FMXpvxd18.bpl"),
                  "the last good build"); // not written through
        EXPECT_FALSE(fs::is_symlink(link));
        EXPECT_EQ(changes.RollBack().Files, 1);
    }
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target);
    EXPECT_EQ(Sample.Read("docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl"), "the last good build");
    EXPECT_TRUE(Backups(Sample).empty());
    EXPECT_TRUE(JournalFiles(Sample).empty());
}

INSTANTIATE_TEST_SUITE_P(Links, RecompileRunLinkedBackupTest,
                         testing::Values(LinkCase{"Absolute", false}, LinkCase{"Relative", true}),
                         [](const testing::TestParamInfo<LinkCase>& info) {
                             return info.param.Name;
                         });

// --- Read-only packages and backups left behind ---

// The checks before a run refuse a read-only package; the IDE's changes
// refuse one too, should it become read-only after them, and move nothing.
TEST_F(RecompileRunBackupsTest, AReadOnlyPackageIsRefusedKeptAndTheNextRunsSucceed) {
    const RecompileRequest request = MainPackRequest();
    Sample.MakeFolder("docs/RAD Studio/11.0/Bpl");
    const std::string bpl = BplFolder() + "\\FMXpvxd18.bpl";
    Sample.Write("docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl", "the installed package");
    Sample.Write("new.bpl", "the new package");
    SetReadOnly(bpl, true);
    const IdeState before = ReadIdeState(Sample, request);
    {
        TIdeChanges changes(request.WorkDir);
        try {
            changes.CopyFile(Sample / "new.bpl", bpl);
            FAIL() << "a read-only package was replaced";
        } catch (const EFileError& error) {
            EXPECT_EQ(error.Message(),
                      "Cannot create file \"" + DisplayPath(bpl) + "\". The file is read-only");
        }
        changes.RollBack();
    }
    RunRecompile(request, Host);
    EXPECT_NE(Host.Messages.empty() ? "" : Host.Messages.back(), "Done");
    EXPECT_EQ(ReadIdeState(Sample, request), before);
    EXPECT_TRUE(Backups(Sample).empty());
    EXPECT_TRUE(JournalFiles(Sample).empty());

    SetReadOnly(bpl, false);
    for (int run = 0; run < 2; ++run) {
        RecordingEvents next;
        RunWithoutError(request, next);
        EXPECT_EQ(next.Messages.back(), "Done") << run;
        EXPECT_FALSE(Contains(Log(), "recompile.journal"));
        EXPECT_TRUE(Backups(Sample).empty());
    }
}

TEST_F(RecompileRunBackupsTest, BackupsThatEarlierRunsLeftAreRemovedAndNeverBlockARun) {
    const RecompileRequest request = MainPackRequest();
    Sample.MakeFolder("docs/RAD Studio/11.0/Bpl");
    // Left by runs no longer running (process numbers above any Linux or Windows gives).
    Sample.Write("docs\\RAD Studio\\11.0\\Bpl\\.4194000-0.vrbak", "an old package");
    Sample.MakeFolder("docs/RAD Studio/11.0/Bpl/.4194001-0.vrbak/held"); // cannot be removed
    Sample.Write("docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl", "the installed package");

    RunWithoutError(request, Host);

    EXPECT_EQ(Host.Messages.back(), "Done");
    EXPECT_FALSE(Sample.Exists("docs\\RAD Studio\\11.0\\Bpl\\.4194000-0.vrbak"));
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "Removed the backup " +
                                  DisplayPath(BplFolder() + "\\.4194000-0.vrbak") +
                                  ", which an earlier run could not remove\r\n"))
        << log;
    EXPECT_TRUE(Contains(log, "Cannot remove the backup " +
                                  DisplayPath(BplFolder() + "\\.4194001-0.vrbak") +
                                  " that an earlier run left; the next run tries again\r\n"))
        << log;
    EXPECT_TRUE(Backups(Sample).empty()); // a folder is no backup
}

// A journal that another installation's marker names but that cannot be
// read (here a pipe, which would never end) keeps the backups it might name,
// and holds up nothing.
TEST_F(RecompileRunBackupsTest,
       AnUnreadableJournalOfAnotherInstallationKeepsBackupsAndBlocksNothing) {
    TempFolder other;
    if (!MakePipe(other.Path("recompile.journal")))
        GTEST_SKIP() << "this file system holds no named pipes";
    // The marker goes with the test, also when it fails: the other tests of
    // this store would keep their backups.
    const std::string marker = UserDataFolder() + "recompile journal 0123456789abcdef.txt";
    WriteFileBytes(marker, other.WorkDir());
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removeMarker(
        &marker, [](const std::string* path) { RemoveFile(*path); });
    Sample.MakeFolder("docs/RAD Studio/11.0/Bpl");
    Sample.Write("docs\\RAD Studio\\11.0\\Bpl\\.4194000-0.vrbak", "another run's backup");

    RunWithoutError(MainPackRequest(), Host);

    EXPECT_EQ(Host.Messages.back(), "Done");
    EXPECT_TRUE(Sample.Exists("docs\\RAD Studio\\11.0\\Bpl\\.4194000-0.vrbak"));
}

// --- A full volume ---

// The IDE's folders and the installation's journal on one small volume,
// which fills while the run compiles: the roll-back needs no room.
TEST_F(RecompileRunBackupsTest, ARollBackOnAFullVolumeLeavesTheIdeAsItWas) {
    const FullDisk disk("e2e");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Missing();
    const std::string work = disk / "work\\";
    for (const char* folder : {"work", "Bpl", "Dcp", "sys"})
        CreateFolder(disk / folder);
    const std::string bpl = disk / "Bpl\\FMXpvxd18.bpl";
    const std::string dcp = disk / "Dcp\\FMXpvxd18.dcp";
    const std::string system = disk / "sys\\FMXpvxd18.bpl";
    const std::string old(20000, 'o');
    for (const std::string& file : {bpl, dcp})
        WriteFileBytes(file, old);
    Sample.Write("new.bpl", std::string(30000, 'n'));
    {
        TIdeChanges changes(work);
        changes.CopyFile(Sample / "new.bpl", bpl);
        changes.CopyFile(Sample / "new.bpl", system);
        disk.Fill(); // the compiler's output took the rest
        EXPECT_THROW(changes.CopyFile(Sample / "new.bpl", dcp), EFileError);
        EXPECT_EQ(ReadFileBytes(dcp), old);

        const TRestoredCount count = changes.RollBack();
        EXPECT_EQ(count.Files, 2);
    }
    for (const std::string& file : {bpl, dcp})
        EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_FALSE(FileExists(system));
    for (const char* folder : {"work", "Bpl", "Dcp", "sys"})
        for (const std::string& name : disk.Names(folder))
            EXPECT_FALSE(name.starts_with('.')) << folder << "/" << name;
    EXPECT_FALSE(FileExists(work + JournalFileName));
}

// Not even the journal fits: nothing is changed, and one error says why.
TEST_F(RecompileRunBackupsTest, AJournalThatCannotBeWrittenChangesNothing) {
    const FullDisk disk("e2e");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Missing();
    CreateFolder(disk / "work");
    const std::string bpl = Sample / "docs\\FMXpvxd18.bpl";
    Sample.Write("docs\\FMXpvxd18.bpl", "the installed package");
    Sample.Write("new.bpl", "the new package");
    disk.Fill();
    TIdeChanges changes(disk / "work\\");
    try {
        changes.CopyFile(Sample / "new.bpl", bpl);
        FAIL() << "the change was made without a journal";
    } catch (const EFileError& error) {
        EXPECT_TRUE(error.Message().starts_with("Cannot write the journal \"" +
                                                DisplayPath(disk / "work\\recompile.journal") +
                                                "\", so nothing more was changed: "))
            << error.Message();
    }
    EXPECT_EQ(Sample.Read("docs\\FMXpvxd18.bpl"), "the installed package");
    EXPECT_FALSE(changes.Changed());
    EXPECT_EQ(changes.RollBack().Any(), false);
    EXPECT_TRUE(Backups(Sample).empty());
    EXPECT_TRUE(disk.Names("work").empty());
}

// --- Keys the run created ---

// The native registry store's file of HKEY_CURRENT_USER; empty in the
// Windows build, whose registry is the system's.
std::string UserStoreBytes() {
    const std::optional<fs::path> store = UserStore();
    return store && fs::exists(*store) ? ReadFileBytes(store->string()) : std::string();
}

bool KeyExists(const std::string& key) {
    TRegistry registry(TRootKey::CurrentUser);
    return registry.OpenKey(key, false);
}

TEST_F(RecompileRunBackupsTest, AFailedFirstRunLeavesTheRegistryByteForByte) {
    RecompileRequest request = Sample.Request(0);
    request.RecompileExportPack = false;
    AddToSource("ChartPack\\dclFMXpvxcd18.dpk", DesignTimeError);
    const std::string before = UserStoreBytes();

    RunWithoutError(request, Host);

    EXPECT_EQ(Host.Messages.back(), RolledBackLine("1 of 4 packages not compiled", request));
    EXPECT_EQ(UserStoreBytes(), before);
    EXPECT_FALSE(KeyExists(request.SysProps.KnownPackagesKey));
    EXPECT_FALSE(KeyExists(request.SysProps.LibraryKey));
    EXPECT_FALSE(KeyExists(Sample.IdeUserKey()));
    EXPECT_TRUE(Contains(Log(), "Deleted the registry key HKEY_CURRENT_USER\\" +
                                    request.SysProps.KnownPackagesKey +
                                    ", which was not there before\r\n"));
}

TEST_F(RecompileRunBackupsTest, AStoppedFirstRunsKeysGoWithItsRollBack) {
    const RecompileRequest request = Sample.Request(0);
    const std::string before = UserStoreBytes();
    {
        TIdeChanges changes(request.WorkDir);
        changes.WriteString(request.SysProps.KnownPackagesKey, "C:\\x\\dclFMXpvxd18.bpl", "X");
        changes.WriteString(request.SysProps.LibraryKey, "Search Path", "C:\\x");
    } // killed: neither committed nor rolled back
    ASSERT_TRUE(KeyExists(request.SysProps.LibraryKey));

    EXPECT_EQ(RecoverSample(Sample),
              "The previous run was stopped; restored the IDE's packages as they were before it "
              "(0 files, 2 registry values)");

    EXPECT_EQ(UserStoreBytes(), before);
    EXPECT_FALSE(KeyExists(request.SysProps.LibraryKey));
    EXPECT_FALSE(KeyExists(Sample.IdeUserKey()));
}

// A key that holds what the run did not write stays.
TEST_F(RecompileRunBackupsTest, ACreatedKeyThatOthersWroteIntoStays) {
    const RecompileRequest request = Sample.Request(0);
    {
        TIdeChanges changes(request.WorkDir);
        changes.WriteString(request.SysProps.KnownPackagesKey, "C:\\x.bpl", "X");
        PutKnownPackage(request.SysProps.KnownPackagesKey, "C:\\Other\\dclOther.bpl", "Other");
        changes.RollBack();
    }
    EXPECT_EQ(KnownPackages(request.SysProps.KnownPackagesKey),
              (Values{{"C:\\Other\\dclOther.bpl", "Other"}}));
}

} // namespace
