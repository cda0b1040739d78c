// All or nothing: a run that does not compile every chosen package, or that
// an error ends, leaves the IDE's packages and registry values as it found
// them; one that compiles them all keeps its changes and no journal.

#include "engine/ide_changes.h"
#include "engine/load_check.h"
#include "engine/package_registration.h"
#include "tests/e2e/recompile_run_fixture.h"
#include "tests/support/file_attributes.h"

#include <fstream>
#include <functional>

namespace {

class RecompileRunJournalTest : public RecompileRunTest {
  protected:
    IdeState State(const RecompileRequest& request) const { return ReadIdeState(Sample, request); }

    // Leaves the journal of a run stopped after it changed runtime packages
    // in the system folder, a known package and the library path, as a kill
    // leaves it; returns the IDE's state from before that run.
    IdeState PlantStoppedRun(const RecompileRequest& request) const {
        Sample.Write("sys\\FMXpvxd18.bpl", "the installed runtime package");
        PutKnownPackage(request.SysProps.KnownPackagesKey, "C:\\Old\\dclFMXpvxd18.bpl",
                        "Vantrel FMX");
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
        return before;
    }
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

// The library folder keeps what the failed run compiled; it is not installed.
TEST_F(RecompileRunJournalTest, TheCheckAfterAFailedFirstRunFindsNoPackageInstalled) {
    AddToSource("dclFMXpvxd18.dpk", DesignTimeError);
    const RecompileRequest request = MainPackRequest();
    RunWithoutError(request, Host);
    ASSERT_TRUE(Sample.Exists("lib\\LibD18\\FMXpvxd18.bpl"));

    RecordingEvents checkHost;
    const TRunOutcome check = CheckInstalledPackages(request, checkHost);

    EXPECT_EQ(check.End(), TRunEnd::SomeFailed);
    EXPECT_FALSE(check.Load);
    std::string bplFolder = Bpl("");
    bplFolder.pop_back(); // its delimiter
    EXPECT_EQ(checkHost.Messages,
              std::vector<std::string>{"Load check: no package of the library is installed in " +
                                       DisplayPath(bplFolder)});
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
    RecordingEvents second;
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

// The values a run deleted (an older entry of its package, and the IDE's
// disabled entry for it) go back to their places: the native store is byte
// for byte as before.
TEST_F(RecompileRunJournalTest, ARollBackLeavesTheStoreByteForByte) {
    const std::optional<fs::path> store = UserStore();
    if (!store)
        GTEST_SKIP() << "the Windows registry keeps no order of values that a program sets";
    RecompileRequest request = Sample.Request(0);
    request.RecompileExportPack = false;
    const std::string& key = request.SysProps.KnownPackagesKey;
    const std::string old = "C:\\Old Vantrel\\Bpl\\dclFMXpvxd18.bpl";
    for (const std::string& listKey : {key, DisabledPackagesKey(key)}) {
        PutValue(listKey, "C:\\First\\dclFirst.bpl", "First");
        PutValue(listKey, old, "Vantrel FMX");
        PutValue(listKey, "C:\\Last\\dclLast.bpl", "Last");
    }
    PutSearchPath(request.SysProps.LibraryKey, "$(BDSLIB)\\$(Platform)\\release");
    AddToSource("ChartPack\\dclFMXpvxcd18.dpk", DesignTimeError);
    const std::string before = ReadFileBytes(store->string());

    RunWithoutError(request, Host);

    ASSERT_TRUE(std::ranges::find(Host.Messages, "Re-enabled " + DisplayPath(old) +
                                                     " (the IDE had disabled it)") !=
                Host.Messages.end());
    EXPECT_EQ(ReadFileBytes(store->string()), before);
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
    const IdeState before = PlantStoppedRun(request);
    ASSERT_NE(State(request), before);
    EXPECT_EQ(JournalFiles(Sample), Lines{"recompile.journal"});
    EXPECT_EQ(Backups(Sample).size(), 1u); // beside the file it was

    EXPECT_EQ(RecoverSample(Sample),
              "The previous run was stopped; restored the IDE's packages as they were before it "
              "(2 files, 2 registry values)");

    EXPECT_EQ(State(request), before);
    EXPECT_TRUE(JournalFiles(Sample).empty());
    EXPECT_EQ(RecoverSample(Sample), std::nullopt);
}

// Another installation's run for the IDE would have its delivery undone:
// the start changes nothing while it runs, for either platform, since both
// deliver into the system folder; the next start after it rolls back.
TEST_F(RecompileRunJournalTest, AStoppedRunIsNotRolledBackWhileAnotherRunChangesItsIde) {
    const RecompileRequest request = MainPackRequest();
    const IdeState before = PlantStoppedRun(request);
    const IdeState stopped = State(request);
    const std::string journal = Sample.Read("lib\\recompile.journal");
    const Lines backups = Backups(Sample);

    for (const int platform : {0, 1}) {
        const std::unique_ptr<BackgroundProgram> other =
            HoldRunLock(Sample, IdeLockPath(Sample.Request(platform).SysProps));
        try {
            RecoverSample(Sample);
            ADD_FAILURE() << "rolled back while platform " << platform << " was held";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), "Another recompile is changing RAD Studio XE4 (process " +
                                           std::to_string(other->Id()) + ")");
        }
        EXPECT_EQ(State(request), stopped) << platform;
        EXPECT_EQ(Sample.Read("lib\\recompile.journal"), journal);
        EXPECT_EQ(Backups(Sample), backups);
        EXPECT_FALSE(Sample.Exists("lib\\recompile.log"));
    } // killed: the system releases its lock

    EXPECT_EQ(RecoverSample(Sample),
              "The previous run was stopped; restored the IDE's packages as they were before it "
              "(2 files, 2 registry values)");
    EXPECT_EQ(State(request), before);
    EXPECT_TRUE(JournalFiles(Sample).empty());
    EXPECT_TRUE(Backups(Sample).empty());
}

// A first run stopped once it added the library folder to a library key it
// created: the start takes back the key (and its parents) with the value.
TEST_F(RecompileRunJournalTest, AStoppedFirstRunLeavesNoLibraryKeyBehind) {
    const RecompileRequest request = MainPackRequest();
    const std::string& key = request.SysProps.LibraryKey;
    const std::string parent = key.substr(0, key.rfind('\\'));
    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_FALSE(registry.OpenKey(parent, false));
    {
        TIdeChanges changes(request.WorkDir);
        AddToLibraryPath(request.WorkDir, key, "C:\\Stopped", changes);
        EXPECT_EQ(SearchPath(key), "C:\\Stopped");
    } // neither committed nor rolled back, as a kill leaves it

    ASSERT_TRUE(RecoverSample(Sample));

    EXPECT_FALSE(registry.OpenKey(key, false));
    EXPECT_FALSE(registry.OpenKey(parent, false));
    EXPECT_TRUE(JournalFiles(Sample).empty());
}

TEST_F(RecompileRunJournalTest, AJournalWithoutEntriesIsRemovedAndTheRunGoesOn) {
    Sample.Write("lib\\recompile.journal", JournalText({}));
    const RecompileRequest request = MainPackRequest();

    EXPECT_EQ(RecoverSample(Sample),
              "The previous run was stopped; restored the IDE's packages as they were before it "
              "(0 files, 0 registry values)");
    EXPECT_TRUE(JournalFiles(Sample).empty());
    RunWithoutError(request, Host);
    EXPECT_EQ(Host.Messages.back(), "Done");
}

// The format other programs (and the window's test script) write too: after
// the state before the run, each state the run put the item in.
TEST(JournalTextTest, EndsWithTheLengthAndFnv1aHashOfAllBeforeIt) {
    TJournalEntry file;
    file.Path = "Z:\\a\\b.bpl";
    file.Backup = ".4711-0.vrbak";
    file.State = {true, 1, 2, 3, 4};
    TWritten copied;
    copied.Size = 5;
    copied.Hash = 0x0123456789abcdef;
    copied.Volume = 3;
    copied.Index = 7;
    file.Written = {copied};
    TJournalEntry value;
    value.Kind = TJournalEntry::TKind::Value;
    value.Path = "K";
    value.Name = "N";
    value.Type = TRegistryDataType::String;
    value.Data = "old";
    value.Place = 2;
    TWritten deleted;
    TWritten written;
    written.Type = TRegistryDataType::String;
    written.Data = "new\tone";
    value.Written = {deleted, written};
    const std::string text = JournalText({file, value});
    EXPECT_EQ(text, "Vantrel FMX recompile journal 3\r\n"
                    "file\tZ:\\a\\b.bpl\t.4711-0.vrbak\t1\t2\t3\t4\t5:0123456789abcdef:3:7\r\n"
                    "value\tHKEY_CURRENT_USER\tK\tN\tstring\told\t2\tabsent:\tstring:new%09one\r\n"
                    "check\t162\t60a50631d058650f\r\n");
    EXPECT_EQ(ParseJournal(text, "journal"), (std::vector<TJournalEntry>{file, value}));
}

// A journal as a stopped run leaves it: one file replaced, one value written.
std::string SoundJournal(const SampleCopy& sample) {
    TJournalEntry file;
    file.Path = sample / "sys\\FMXpvxd18.bpl";
    file.Backup = ".4711-0.vrbak";
    file.State = {true, 10, 20, 30, 40};
    TJournalEntry value;
    value.Kind = TJournalEntry::TKind::Value;
    value.Path = sample.Request(0).SysProps.LibraryKey;
    value.Name = "Search Path";
    value.Type = TRegistryDataType::String;
    value.Data = "C:\\old;C:\\keep\\this";
    return JournalText({file, value});
}

struct UnreadableJournalCase {
    const char* Name;
    std::function<std::string(const std::string& sound)> Text;
    const char* Why;
};

class RecompileRunUnreadableJournalTest
    : public RecompileRunTest,
      public testing::WithParamInterface<UnreadableJournalCase> {};

TEST_P(RecompileRunUnreadableJournalTest, IsRefusedAsDamagedAndLeftAlone) {
    const std::string journal = Sample / ("lib\\" + std::string(JournalFileName));
    const std::string text = GetParam().Text(SoundJournal(Sample));
    Sample.Write("lib\\recompile.journal", text);
    Sample.Write("sys\\.4711-0.vrbak", "a backup");
    PutSearchPath(Sample.Request(0).SysProps.LibraryKey, "C:\\new");

    try {
        RecoverSample(Sample);
        FAIL() << "the journal was taken";
    } catch (const EFileError& error) {
        EXPECT_TRUE(error.Message().starts_with(
            "The journal \"" + DisplayPath(journal) + "\" of a stopped run is damaged: " +
            GetParam().Why + ". It is left as it is, and nothing of it was restored."))
            << error.Message();
        EXPECT_TRUE(error.Message().ends_with(
            "Put back by hand what you need, then discard the journal: start the program with "
            "--discard-journal. Until then nothing else runs."))
            << error.Message();
    }
    EXPECT_EQ(Sample.Read("lib\\recompile.journal"), text);
    EXPECT_EQ(Sample.Read("sys\\.4711-0.vrbak"), "a backup");
    EXPECT_EQ(SearchPath(Sample.Request(0).SysProps.LibraryKey), "C:\\new");
    // Nor does a run start over it.
    FailedRun(Sample.Request(0), Host);
    EXPECT_EQ(Sample.Read("lib\\recompile.journal"), text);
}

const char* const Cut = "its last line, which checks the rest, is missing: it was cut off";
const char* const Changed = "its check does not match what it holds: it was cut off or changed";

INSTANTIATE_TEST_SUITE_P(
    Texts, RecompileRunUnreadableJournalTest,
    testing::Values(
        UnreadableJournalCase{"Empty", [](const std::string&) { return std::string(); },
                              "it is not a journal of this version"},
        UnreadableJournalCase{
            "EarlierVersion",
            [](const std::string&) { return std::string("Vantrel FMX recompile journal 1\r\n"); },
            "it is not a journal of this version"},
        // The Search Path would come back as "C:\old;C:\keep\th".
        UnreadableJournalCase{
            "CutMidLine",
            [](const std::string& sound) { return sound.substr(0, sound.find("this") + 2); }, Cut},
        UnreadableJournalCase{
            "CutAtALineEnd",
            [](const std::string& sound) { return sound.substr(0, sound.rfind("check")); }, Cut},
        UnreadableJournalCase{"Edited",
                              [](const std::string& sound) {
                                  std::string text = sound;
                                  text[text.find("old")] = 'n';
                                  return text;
                              },
                              Changed},
        UnreadableJournalCase{"CheckOfAnotherText",
                              [](const std::string& sound) {
                                  const std::string other = JournalText({});
                                  return sound.substr(0, sound.rfind("check")) +
                                         other.substr(other.rfind("check"));
                              },
                              Changed}),
    [](const testing::TestParamInfo<UnreadableJournalCase>& info) { return info.param.Name; });

// --- Journals that are sound but not to be trusted ---

TJournalEntry FileEntry(const std::string& path, const std::string& backup, FileState state) {
    TJournalEntry entry;
    entry.Path = path;
    entry.Backup = backup;
    entry.State = state;
    return entry;
}

TJournalEntry ValueEntry(TRootKey root, const std::string& key, const std::string& name,
                         const std::string& data) {
    TJournalEntry entry;
    entry.Kind = TJournalEntry::TKind::Value;
    entry.Root = root;
    entry.Path = key;
    entry.Name = name;
    entry.Type = TRegistryDataType::String;
    entry.Data = data;
    return entry;
}

// A state the run put the item in.
TJournalEntry Wrote(TJournalEntry entry, const TWritten& written) {
    entry.Written.push_back(written);
    return entry;
}

// The file as the run left it: its bytes and identity now.
TWritten FileNow(const std::string& path) {
    return WrittenFile(ReadFileBytes(path), ReadNameState(path));
}

TWritten StringWritten(const std::string& data) {
    TWritten written;
    written.Type = TRegistryDataType::String;
    written.Data = data;
    return written;
}

std::string Quoted(const std::string& path) {
    return "\"" + DisplayPath(path) + "\"";
}

std::string DiscardSampleJournal(const SampleCopy& sample, bool force) {
    return DiscardJournal(
        sample.Request(0).WorkDir, [&sample] { return SampleScope(sample); }, force);
}

std::string JournalPath(const SampleCopy& sample) {
    return sample / "lib\\recompile.journal";
}

// A journal planted in the installation folder names what no run changes:
// the start refuses all of it, names it, and leaves everything as it is.
TEST_F(RecompileRunJournalTest, APlantedJournalIsRefusedNamedAndLeftAlone) {
    Sample.MakeFolder("elsewhere");
    Sample.Write("elsewhere\\victim.dll", "a file of another program");
    Sample.Write("elsewhere\\.4711-0.vrbak", "planted bytes");
    Sample.Write("elsewhere\\added.dll", "another file of another program");
    const std::string ideKey = Sample.Request(0).SysProps.IdeKey;
    {
        TRegistry machine(TRootKey::LocalMachine);
        ASSERT_TRUE(machine.OpenKey(ideKey, true));
        machine.WriteString("RootDir", "C:\\the IDE");
    }
    const std::string victim = Sample / "elsewhere\\victim.dll";
    const std::string added = Sample / "elsewhere\\added.dll";
    const std::string text = JournalText(
        {FileEntry(victim, ".4711-0.vrbak", {true, 1, 2, 3, 4}), FileEntry(added, "", {}),
         ValueEntry(TRootKey::LocalMachine, ideKey, "RootDir", "C:\\planted")});
    Sample.Write("lib\\recompile.journal", text);

    try {
        RecoverSample(Sample);
        FAIL() << "the planted journal was taken";
    } catch (const EFileError& error) {
        const std::string& message = error.Message();
        EXPECT_TRUE(message.starts_with("The journal \"" + DisplayPath(JournalPath(Sample)) +
                                        "\" of a stopped run names what no run changes (\"" +
                                        DisplayPath(victim) + "\": "))
            << message;
        for (const std::string& item :
             {"\"" + DisplayPath(victim) + "\": not a file or value that a run changes; left alone",
              "\"" + DisplayPath(added) + "\": not a file or value that a run changes; left alone",
              "the registry value \"RootDir\" of HKEY_LOCAL_MACHINE\\" + ideKey +
                  ": not a file or value that a run changes; left alone"})
            EXPECT_TRUE(Contains(message, "\r\n  " + item + "\r\n")) << item << "\n" << message;
    }
    EXPECT_EQ(Sample.Read("elsewhere\\victim.dll"), "a file of another program");
    EXPECT_EQ(Sample.Read("elsewhere\\.4711-0.vrbak"), "planted bytes");
    EXPECT_EQ(Sample.Read("elsewhere\\added.dll"), "another file of another program");
    TRegistry machine(TRootKey::LocalMachine);
    ASSERT_TRUE(machine.OpenKey(ideKey, false));
    EXPECT_EQ(machine.ReadString("RootDir"), "C:\\the IDE");
    EXPECT_EQ(Sample.Read("lib\\recompile.journal"), text);
}

// Even in the IDE's folders a journal may name only names a run gives.
TEST_F(RecompileRunJournalTest, AJournalClimbingOutOfTheIdesFoldersIsRefused) {
    Sample.Write("victim.dll", "a file of another program");
    const std::string path = Sample / "sys\\..\\victim.dll";
    Sample.Write("lib\\recompile.journal", JournalText({FileEntry(path, "", {})}));
    EXPECT_THROW(RecoverSample(Sample), EFileError);
    EXPECT_EQ(Sample.Read("victim.dll"), "a file of another program");
}

// The backup of a file the run replaced is gone: nothing is restored, the
// message says what each file holds and how to go on, and the option
// discards the journal only when it is given.
TEST_F(RecompileRunJournalTest, AJournalWithAMissingBackupSaysWhatIsSafeAndCanBeDiscarded) {
    const RecompileRequest request = MainPackRequest();
    const std::string replaced = Sample / "sys\\FMXpvxd18.bpl";
    const std::string untouched = Sample / "sys\\FMXpvxcd18.bpl";
    const std::string kept = Sample / "sys\\FMXpvxed18.bpl";
    for (const std::string name : {"FMXpvxd18", "FMXpvxcd18", "FMXpvxed18"})
        Sample.Write("sys\\" + name + ".bpl", "the run's " + name);
    Sample.Write("sys\\.4711-2.vrbak", "the old FMXpvxed18");
    const std::string text =
        JournalText({FileEntry(replaced, ".4711-0.vrbak", {true, 1, 2, 3, 4}),
                     FileEntry(untouched, ".4711-1.vrbak", ReadNameState(untouched)),
                     Wrote(FileEntry(kept, ".4711-2.vrbak", {true, 1, 2, 3, 4}), FileNow(kept)),
                     Wrote(ValueEntry(TRootKey::CurrentUser, request.SysProps.LibraryKey,
                                      "Search Path", "C:\\old"),
                           StringWritten("C:\\new"))});
    Sample.Write("lib\\recompile.journal", text);
    PutSearchPath(request.SysProps.LibraryKey, "C:\\new");

    const std::string backup = Quoted(Sample / "sys\\.4711-0.vrbak");
    const std::string named = "  " + Quoted(replaced) + ": changed by the run; its backup " +
                              backup +
                              " is missing\r\n"
                              "  " +
                              Quoted(untouched) +
                              ": holds the bytes from before the run\r\n"
                              "  " +
                              Quoted(kept) + ": the bytes from before the run are in its backup " +
                              Quoted(Sample / "sys\\.4711-2.vrbak") +
                              "\r\n"
                              "  the registry value \"Search Path\" of HKEY_CURRENT_USER\\" +
                              request.SysProps.LibraryKey + ": was \"C:\\old\" before the run";
    try {
        RecoverSample(Sample);
        FAIL() << "the journal was taken";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.Message(),
                  "The journal " + Quoted(JournalPath(Sample)) +
                      " of a stopped run names a backup that is missing: " + backup + " of " +
                      Quoted(replaced) +
                      ". It is left as it is, and nothing of it was restored.\r\n"
                      "What it names:\r\n" +
                      named +
                      "\r\nPut back by hand what you need, then discard the journal: start the "
                      "program with --discard-journal. Until then nothing else runs.");
    }
    EXPECT_EQ(Sample.Read("lib\\recompile.journal"), text);
    EXPECT_EQ(Sample.Read("sys\\FMXpvxed18.bpl"), "the run's FMXpvxed18");
    EXPECT_EQ(SearchPath(request.SysProps.LibraryKey), "C:\\new");
    FailedRun(request, Host); // nor does a run start over it

    // The start would not roll it back: no --force is needed.
    EXPECT_EQ(DiscardSampleJournal(Sample, false),
              "Discarded the journal " + Quoted(JournalPath(Sample)) +
                  " of a stopped run; the IDE's packages and registry values stay as they are "
                  "now.\r\nWhat it named, as it is now:\r\n" +
                  named + "\r\nThe backup " + Quoted(Sample / "sys\\.4711-2.vrbak") + " of " +
                  Quoted(kept) + " is left; the next run that delivers there removes it.");
    EXPECT_TRUE(JournalFiles(Sample).empty());
    EXPECT_EQ(Sample.Read("sys\\FMXpvxed18.bpl"), "the run's FMXpvxed18");
    EXPECT_EQ(SearchPath(request.SysProps.LibraryKey), "C:\\new");
    EXPECT_EQ(DiscardSampleJournal(Sample, false),
              "There is no journal " + Quoted(JournalPath(Sample)) + " to discard.");
    RecordingEvents next;
    RunWithoutError(request, next);
    EXPECT_EQ(next.Messages.back(), "Done");
}

// --- What others changed since a run stopped ---

// As a kill leaves it: the stopped run's process is gone, so that its
// backups are no longer those of a running program (a process number above
// any that Linux or Windows gives).
void AsIfItsProcessEnded(const std::string& workDir) {
    const std::string journal = workDir + JournalFileName;
    std::vector<TJournalEntry> entries = ParseJournal(ReadFileBytes(journal), journal);
    int backups = 0;
    for (TJournalEntry& entry : entries) {
        if (entry.Backup.empty())
            continue;
        const std::string ended = ".4194100-" + std::to_string(backups++) + ".vrbak";
        RenameFile(FolderPart(entry.Path) + entry.Backup, FolderPart(entry.Path) + ended,
                   TRenameMode::NoReplace);
        entry.Backup = ended;
    }
    WriteFileBytes(journal, JournalText(entries));
}

// Another installation of the library beside the sample's, for the same IDE
// and registry.
RecompileRequest SecondInstallation(const SampleCopy& sample, RecompileRequest request) {
    fs::copy(sample.Path("lib"), sample.Path("lib2"), fs::copy_options::recursive);
    request.WorkDir = sample / "lib2\\";
    return request;
}

void ExpectChangedSinceRefusal(const SampleCopy& sample, const std::string& item) {
    try {
        RecoverSample(sample);
        ADD_FAILURE() << "rolled back over what another program changed";
    } catch (const EFileError& error) {
        const std::string& message = error.Message();
        EXPECT_TRUE(
            message.starts_with("The journal " + Quoted(JournalPath(sample)) +
                                " of a stopped run names what another program has changed since ("))
            << message;
        EXPECT_TRUE(Contains(message, "\r\n  " + item +
                                          "; changed since by another program, so left as it "
                                          "is\r\n"))
            << item << "\n"
            << message;
    }
}

// Installation A's run stopped after it replaced the runtime package in the
// system folder; installation B's run then ended "Done". A's next start
// must not take away B's package (nor leave B's registration without it),
// and B's run must not remove the backup that A's journal names.
TEST_F(RecompileRunJournalTest, AStoppedRunOfAnotherInstallationNeitherUndoesNorLosesAnything) {
    const RecompileRequest first = MainPackRequest();
    const RecompileRequest second = SecondInstallation(Sample, first);
    const std::string runtime = (Sample / "sys") + "\\FMXpvxd18.bpl";
    Sample.Write("sys\\FMXpvxd18.bpl", "the installed runtime package");
    Sample.Write("stopped.bpl", "a package of the stopped run");
    {
        TIdeChanges changes(first.WorkDir);
        changes.CopyFile(Sample / "stopped.bpl", runtime);
    } // killed
    AsIfItsProcessEnded(first.WorkDir);
    Sample.Write("sys\\.4194000-0.vrbak", "a backup that no journal names");

    RunWithoutError(second, Host);
    ASSERT_EQ(Host.Messages.back(), "Done");
    const IdeState done = State(second);

    EXPECT_EQ(Sample.Read("sys\\.4194100-0.vrbak"), "the installed runtime package");
    EXPECT_FALSE(Sample.Exists("sys\\.4194000-0.vrbak"));
    const std::string journal = Sample.Read("lib\\recompile.journal");
    ExpectChangedSinceRefusal(Sample, Quoted(runtime) +
                                          ": the bytes from before the run are in its backup " +
                                          Quoted(Sample / "sys\\.4194100-0.vrbak"));
    EXPECT_EQ(State(second), done);
    EXPECT_EQ(Sample.Read("lib\\recompile.journal"), journal);
    EXPECT_EQ(Sample.Read("sys\\.4194100-0.vrbak"), "the installed runtime package");

    // Discarded, the journal no longer keeps its backup: the next run removes it.
    DiscardSampleJournal(Sample, false);
    RecordingEvents next;
    RunWithoutError(second, next);
    EXPECT_EQ(next.Messages.back(), "Done");
    EXPECT_TRUE(Backups(Sample).empty());
}

// A run that registers a package anew deletes its entry and writes it
// again: killed in between, the entry is absent, which is the run's too.
TEST_F(RecompileRunJournalTest, EachStateTheStoppedRunPutAnItemInIsItsOwn) {
    const RecompileRequest request = MainPackRequest();
    const std::string& key = request.SysProps.KnownPackagesKey;
    PutKnownPackage(key, Bpl("dclFMXpvxd18.bpl"), "Vantrel FMX");
    {
        TIdeChanges changes(request.WorkDir);
        changes.DeleteValue(key, Bpl("dclFMXpvxd18.bpl"));
        changes.WriteString(key, Bpl("dclFMXpvxd18.bpl"), "Vantrel FMX 2");
    } // killed
    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey(key, false));
    ASSERT_TRUE(registry.DeleteValue(Bpl("dclFMXpvxd18.bpl"))); // as between the two

    EXPECT_EQ(RecoverSample(Sample),
              "The previous run was stopped; restored the IDE's packages as they were before it "
              "(0 files, 1 registry value)");
    EXPECT_EQ(KnownPackages(key), (Values{{Bpl("dclFMXpvxd18.bpl"), "Vantrel FMX"}}));
}

struct ChangedSinceCase {
    const char* Name;
    // Changes what the stopped run left; returns the item's line as the refusal names it.
    std::function<std::string(const SampleCopy& sample, const RecompileRequest& request)> Change;
};

class RecompileRunChangedSinceTest : public RecompileRunJournalTest,
                                     public testing::WithParamInterface<ChangedSinceCase> {};

TEST_P(RecompileRunChangedSinceTest, NothingIsRestoredAndTheItemIsNamed) {
    const RecompileRequest request = MainPackRequest();
    PlantStoppedRun(request);
    const std::string item = GetParam().Change(Sample, request);
    const IdeState changed = State(request);
    const std::string journal = Sample.Read("lib\\recompile.journal");
    const Lines backups = Backups(Sample);

    ExpectChangedSinceRefusal(Sample, item);

    EXPECT_EQ(State(request), changed);
    EXPECT_EQ(Sample.Read("lib\\recompile.journal"), journal);
    EXPECT_EQ(Backups(Sample), backups);
}

// The one backup that runs left in the sample.
std::string TheBackup(const SampleCopy& sample) {
    std::string relative = Backups(sample).at(0);
    std::ranges::replace(relative, '/', '\\');
    return sample / relative;
}

std::string SystemFile(const SampleCopy& sample, const std::string& name) {
    return Quoted((sample / "sys") + "\\" + name);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RecompileRunChangedSinceTest,
    testing::Values(
        ChangedSinceCase{"AReplacedFileWithOtherBytes",
                         [](const SampleCopy& sample, const RecompileRequest&) {
                             sample.Write("sys\\FMXpvxd18.bpl", "another run's package");
                             return SystemFile(sample, "FMXpvxd18.bpl") +
                                    ": the bytes from before the run are in its backup " +
                                    Quoted(TheBackup(sample));
                         }},
        // Another run's copy of the same build is another file.
        ChangedSinceCase{"AnAddedFileWithTheSameBytes",
                         [](const SampleCopy& sample, const RecompileRequest&) {
                             ReplaceFileBytes(sample / "sys\\FMXpvxcd18.bpl",
                                              "a package of the stopped run");
                             return SystemFile(sample, "FMXpvxcd18.bpl") +
                                    ": was not there before the run";
                         }},
        ChangedSinceCase{"AFileChangedInPlace",
                         [](const SampleCopy& sample, const RecompileRequest&) {
                             std::ofstream(sample.Path("sys/FMXpvxcd18.bpl"), std::ios::app)
                                 << " and more";
                             return SystemFile(sample, "FMXpvxcd18.bpl") +
                                    ": was not there before the run";
                         }},
        ChangedSinceCase{"TheLibraryPath",
                         [](const SampleCopy&, const RecompileRequest& request) {
                             PutSearchPath(request.SysProps.LibraryKey, "C:\\Stopped;C:\\Other");
                             return "the registry value \"Search Path\" of HKEY_CURRENT_USER\\" +
                                    request.SysProps.LibraryKey + ": was not there before the run";
                         }},
        ChangedSinceCase{"AKnownPackageTheRunDeleted",
                         [](const SampleCopy&, const RecompileRequest& request) {
                             PutKnownPackage(request.SysProps.KnownPackagesKey,
                                             "C:\\Old\\dclFMXpvxd18.bpl", "Vantrel FMX 2");
                             return "the registry value \"C:\\Old\\dclFMXpvxd18.bpl\" of "
                                    "HKEY_CURRENT_USER\\" +
                                    request.SysProps.KnownPackagesKey +
                                    ": was \"Vantrel FMX\" before the run";
                         }}),
    [](const testing::TestParamInfo<ChangedSinceCase>& info) { return info.param.Name; });

// The journal's size and identity of what the run wrote only point the
// way: a pipe that matches them is never read (it would hold up the start).
TEST_F(RecompileRunJournalTest, APipeThatMatchesWhatTheRunWroteIsNeverRead) {
    const std::string package = Sample / "sys\\FMXpvxcd18.bpl";
    if (!MakePipe(Sample.Path("sys/FMXpvxcd18.bpl")))
        GTEST_SKIP() << "this file system holds no named pipes";
    const FileState pipe = ReadNameState(package);
    TWritten written;
    written.Size = pipe.Size;
    written.Volume = pipe.Volume;
    written.Index = pipe.Index;
    Sample.Write("lib\\recompile.journal",
                 JournalText({Wrote(FileEntry(package, "", {}), written)}));

    ExpectChangedSinceRefusal(Sample, SystemFile(Sample, "FMXpvxcd18.bpl") +
                                          ": was not there before the run");
}

// --- Links in the IDE's folders ---

struct LinkedFolderCase {
    const char* Name;
    const char* Link;   // the link's name in "docs\RAD Studio\11.0"
    const char* Target; // the folder it points to, below the sample copy
};

class RecompileRunLinkedFolderJournalTest : public RecompileRunJournalTest,
                                            public testing::WithParamInterface<LinkedFolderCase> {};

// A journal with a correct check line that names a package the run added,
// in a BPL folder reached through a link: the link to the real folder, or
// (natively) a link "bpl" beside the folder "Bpl", which a check ignoring
// letter case takes for it. Rolled back, it would delete the file the link
// leads to; the whole journal is refused and nothing changes.
TEST_P(RecompileRunLinkedFolderJournalTest, CannotDeleteAFileThroughTheLink) {
    Sample.MakeFolder("docs/RAD Studio/11.0/Bpl");
    Sample.MakeFolder("elsewhere");
    Sample.Write("elsewhere\\FMXpvxd18.bpl", "a package that the link leads to");
    if (std::string(GetParam().Link) == "Bpl")
        fs::remove(Sample.Path("docs/RAD Studio/11.0/Bpl"));
    if (!MakeLink(Sample.Path(GetParam().Target),
                  Sample.Path(std::string("docs/RAD Studio/11.0/") + GetParam().Link)))
        GTEST_SKIP() << "this file system holds no such link";
    const std::string package =
        Sample / "docs\\RAD Studio\\11.0\\" + GetParam().Link + "\\FMXpvxd18.bpl";
    const std::string text = JournalText({Wrote(FileEntry(package, "", {}), FileNow(package))});
    Sample.Write("lib\\recompile.journal", text);

    try {
        RecoverSample(Sample);
        FAIL() << "the journal was rolled back";
    } catch (const EFileError& error) {
        EXPECT_TRUE(Contains(error.Message(), "of a stopped run names a file in a folder it "
                                              "cannot open: Cannot open folder \""))
            << error.Message();
    }
    EXPECT_EQ(Sample.Read("elsewhere\\FMXpvxd18.bpl"), "a package that the link leads to");
    EXPECT_EQ(Sample.Read("lib\\recompile.journal"), text);
}

INSTANTIATE_TEST_SUITE_P(Links, RecompileRunLinkedFolderJournalTest,
                         testing::Values(LinkedFolderCase{"TheFolderItself", "Bpl", "elsewhere"},
                                         LinkedFolderCase{"ALowerCaseTwin", "bpl", "elsewhere"}),
                         [](const testing::TestParamInfo<LinkedFolderCase>& info) {
                             return info.param.Name;
                         });

// --- What a journal may name ---

struct OutsideCase {
    const char* Name;
    // The planted entry (with a correct check line) and what it names.
    std::function<TJournalEntry(const SampleCopy& sample, const RecompileRequest& request)> Entry;
};

class RecompileRunOutsideJournalTest : public RecompileRunJournalTest,
                                       public testing::WithParamInterface<OutsideCase> {};

// Each would have deleted or written what no run of this installation
// changes; the whole journal is refused and nothing changes.
TEST_P(RecompileRunOutsideJournalTest, IsRefusedAndChangesNothing) {
    const RecompileRequest request = MainPackRequest();
    for (const char* file :
         {"ide/Bin64/bds.exe", "sys/other.dll", "docs/RAD Studio/11.0/Bpl/OtherVendor180.bpl"}) {
        fs::create_directories(Sample.Path(file).parent_path());
        Sample.Write(file, "not the library's");
    }
    PutKnownPackage(request.SysProps.KnownPackagesKey, "C:\\Other\\dclOther.bpl", "Other");
    const TJournalEntry entry = GetParam().Entry(Sample, request);
    const std::string text = JournalText({entry});
    Sample.Write("lib\\recompile.journal", text);
    const IdeState before = State(request);
    const std::string storeBefore =
        UserStore() ? ReadFileBytes(UserStore()->string()) : std::string();

    try {
        RecoverSample(Sample);
        FAIL() << "the planted journal was taken";
    } catch (const EFileError& error) {
        EXPECT_TRUE(error.Message().starts_with("The journal " + Quoted(JournalPath(Sample)) +
                                                " of a stopped run names what no run changes ("))
            << error.Message();
    }
    EXPECT_EQ(State(request), before);
    for (const char* file : {"ide\\Bin64\\bds.exe", "sys\\other.dll",
                             "docs\\RAD Studio\\11.0\\Bpl\\OtherVendor180.bpl"})
        EXPECT_EQ(Sample.Read(file), "not the library's") << file;
    if (UserStore()) {
        EXPECT_EQ(ReadFileBytes(UserStore()->string()), storeBefore);
    }
    EXPECT_EQ(Sample.Read("lib\\recompile.journal"), text);
}

TJournalEntry AddedFile(const std::string& path) {
    return Wrote(FileEntry(path, "", {}), FileNow(path));
}

TJournalEntry KeyEntry(const std::string& key) {
    TJournalEntry entry;
    entry.Kind = TJournalEntry::TKind::Key;
    entry.Path = key;
    return entry;
}

std::string Slashed(std::string key) {
    std::ranges::replace(key, '\\', '/');
    return key;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RecompileRunOutsideJournalTest,
    testing::Values(OutsideCase{"TheIdesProgram",
                                [](const SampleCopy& sample, const RecompileRequest&) {
                                    return AddedFile(sample / "ide\\Bin64\\bds.exe");
                                }},
                    OutsideCase{"ASystemFileNoRunDelivers",
                                [](const SampleCopy& sample, const RecompileRequest&) {
                                    return AddedFile(sample / "sys\\other.dll");
                                }},
                    OutsideCase{"AnotherVendorsBpl",
                                [](const SampleCopy& sample, const RecompileRequest&) {
                                    return AddedFile(
                                        sample / "docs\\RAD Studio\\11.0\\Bpl\\OtherVendor180.bpl");
                                }},
                    // The library's package by name, but in a folder that is not the IDE's.
                    OutsideCase{"TheLibrarysPackageElsewhere",
                                [](const SampleCopy& sample, const RecompileRequest&) {
                                    sample.Write("FMXpvxd18.bpl", "not in the IDE's folders");
                                    return AddedFile(sample / "FMXpvxd18.bpl");
                                }},
                    OutsideCase{"AKnownPackageOfAnotherBpl",
                                [](const SampleCopy&, const RecompileRequest& request) {
                                    return Wrote(ValueEntry(TRootKey::CurrentUser,
                                                            request.SysProps.KnownPackagesKey,
                                                            "C:\\Other\\dclOther.bpl", "planted"),
                                                 StringWritten("Other"));
                                }},
                    OutsideCase{"TheLibraryPathBehindASlashedKey",
                                [](const SampleCopy&, const RecompileRequest& request) {
                                    return ValueEntry(TRootKey::CurrentUser,
                                                      Slashed(request.SysProps.LibraryKey),
                                                      "Search Path", "planted");
                                }},
                    OutsideCase{"ASlashedKey",
                                [](const SampleCopy&, const RecompileRequest& request) {
                                    return KeyEntry(Slashed(request.SysProps.LibraryKey));
                                }},
                    OutsideCase{"TheLibraryKeyWithATrailingDelimiter",
                                [](const SampleCopy&, const RecompileRequest& request) {
                                    return ValueEntry(TRootKey::CurrentUser,
                                                      request.SysProps.LibraryKey + "\\",
                                                      "Search Path", "planted");
                                }}),
    [](const testing::TestParamInfo<OutsideCase>& info) { return info.param.Name; });

// --- Discarding a journal that could be rolled back ---

TEST_F(RecompileRunJournalTest, ASoundJournalIsDiscardedOnlyWithForceAndSaysWhatItLeaves) {
    const RecompileRequest request = MainPackRequest();
    PlantStoppedRun(request);
    const IdeState stopped = State(request);
    const std::string journal = Sample.Read("lib\\recompile.journal");
    const Lines backups = Backups(Sample);
    ASSERT_EQ(backups.size(), 1u);

    try {
        DiscardSampleJournal(Sample, false);
        FAIL() << "discarded without --force";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(),
                  "The journal " + Quoted(JournalPath(Sample)) +
                      " of a stopped run can still be rolled back: start the program without "
                      "--discard-journal to restore the IDE's packages as they were before that "
                      "run. To discard it all the same and keep the IDE as it is now, add "
                      "--force.");
    }
    EXPECT_EQ(Sample.Read("lib\\recompile.journal"), journal);

    const std::string said = DiscardSampleJournal(Sample, true);
    const std::string backup = Quoted(TheBackup(Sample));
    const std::string runtime = SystemFile(Sample, "FMXpvxd18.bpl");
    EXPECT_EQ(said,
              "Discarded the journal " + Quoted(JournalPath(Sample)) +
                  " of a stopped run; the IDE's packages and registry values stay as they are "
                  "now.\r\nWhat it named, as it is now:\r\n  " +
                  runtime + ": the bytes from before the run are in its backup " + backup +
                  "\r\n  " + SystemFile(Sample, "FMXpvxcd18.bpl") +
                  ": was not there before the run\r\n"
                  "  the registry value \"C:\\Old\\dclFMXpvxd18.bpl\" of HKEY_CURRENT_USER\\" +
                  request.SysProps.KnownPackagesKey +
                  ": was \"Vantrel FMX\" before the run\r\n"
                  "  the registry key HKEY_CURRENT_USER\\" +
                  request.SysProps.LibraryKey.substr(0, request.SysProps.LibraryKey.rfind('\\')) +
                  ": created by the run\r\n"
                  "  the registry key HKEY_CURRENT_USER\\" +
                  request.SysProps.LibraryKey +
                  ": created by the run\r\n"
                  "  the registry value \"Search Path\" of HKEY_CURRENT_USER\\" +
                  request.SysProps.LibraryKey +
                  ": was not there before the run\r\n"
                  "The backup " +
                  backup + " of " + runtime +
                  " is left; the next run that delivers there removes it.")
        << said;
    EXPECT_EQ(State(request), stopped);
    EXPECT_TRUE(JournalFiles(Sample).empty());
}

} // namespace
