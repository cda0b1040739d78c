// What the run refuses before it changes anything: a package in the IDE's
// folders that is a link or read-only, a file of the program's own that is a
// link, a compiler Windows cannot start for its path's length, and a run of
// another installation for the same IDE; and a package
// folder setting that names the library's own folder, which is passed over.

#include "tests/e2e/recompile_run_fixture.h"
#include "tests/support/binary_file.h"
#include "tests/support/file_attributes.h"

namespace {

struct LinkedPackageCase {
    const char* Name;
    bool Relative;
};

class RecompileRunLinkedPackageTest : public RecompileRunTest,
                                      public testing::WithParamInterface<LinkedPackageCase> {};

// A package shared through a link would be written through: its "backup"
// would hold the new bytes, or (relative) not resolve from elsewhere.
TEST_P(RecompileRunLinkedPackageTest, IsRefusedBeforeAnythingChanges) {
    const RecompileRequest request = Sample.Request(0);
    Sample.MakeFolder("shared");
    Sample.MakeFolder("docs\\RAD Studio\\11.0\\Bpl");
    Sample.Write("shared\\FMXpvxd18.bpl", "the shared runtime package");
    const fs::path link = Sample.Path("docs/RAD Studio/11.0/Bpl/FMXpvxd18.bpl");
    if (!MakeLink(GetParam().Relative ? fs::path("../../../../shared/FMXpvxd18.bpl")
                                      : Sample.Path("shared/FMXpvxd18.bpl"),
                  link))
        GTEST_SKIP() << "this file system holds no links";
    ASSERT_EQ(Sample.Read("docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl"),
              "the shared runtime package");
    const UntouchedState untouched(Sample, request.SysProps.LibraryKey);
    const IdeState before = ReadIdeState(Sample, request);

    EXPECT_EQ(FailedRun(request, Host).StopMessage(),
              DisplayPath(Bpl("FMXpvxd18.bpl")) +
                  " is a link; the IDE's folders are expected to hold the packages themselves: "
                  "put the package file in the link's place and start again.");
    untouched.Expect();
    EXPECT_EQ(ReadIdeState(Sample, request), before);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Sample.Read("shared\\FMXpvxd18.bpl"), "the shared runtime package");
    EXPECT_TRUE(JournalFiles(Sample).empty());
    EXPECT_TRUE(Host.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Links, RecompileRunLinkedPackageTest,
                         testing::Values(LinkedPackageCase{"Absolute", false},
                                         LinkedPackageCase{"Relative", true}),
                         [](const testing::TestParamInfo<LinkedPackageCase>& info) {
                             return info.param.Name;
                         });

struct LinkedOwnFileCase {
    const char* Name;
    const char* OwnFile;  // in the installation folder
    const char* PointsTo; // below the sample copy, or "store" for the registry store
    bool Dangling;        // what it points to is not there
};

class RecompileRunLinkedOwnFileTest : public RecompileRunTest,
                                      public testing::WithParamInterface<LinkedOwnFileCase> {};

// A link among the program's own files stops the run: what it points to is
// neither cut to nothing, nor overwritten, nor created.
TEST_P(RecompileRunLinkedOwnFileTest, StopsTheRunAndLeavesWhatItPointsTo) {
    const LinkedOwnFileCase& c = GetParam();
    const RecompileRequest request = Sample.Request(0);
    TRegistry(TRootKey::CurrentUser).OpenKey(request.SysProps.LibraryKey, true); // a store file
    const bool toStore = std::string(c.PointsTo) == "store";
    if (toStore && !UserStore())
        GTEST_SKIP() << "the Windows registry is no file";
    const fs::path target = toStore ? *UserStore() : Sample.Path(c.PointsTo);
    if (!c.Dangling && !toStore)
        Sample.Write(c.PointsTo, "the user's file");
    const std::string targetBefore = c.Dangling ? "" : ReadBinaryFile(target);
    const fs::path own = Sample.Path(std::string("lib/") + c.OwnFile);
    fs::create_directories(own.parent_path());
    if (!MakeLink(target, own))
        GTEST_SKIP() << "this file system holds no links";
    const IdeState before = ReadIdeState(Sample, request);

    EXPECT_EQ(FailedRun(request, Host).StopMessage(),
              "Cannot open file \"" + DisplayPath(Sample.Path("lib").string() + "/" + c.OwnFile) +
                  "\". It is a link, and the program never opens a file of its own through one: "
                  "delete the link and start again.");
    if (c.Dangling)
        EXPECT_FALSE(fs::exists(target));
    else
        EXPECT_EQ(ReadBinaryFile(target), targetBefore);
    EXPECT_EQ(ReadIdeState(Sample, request), before);
    EXPECT_TRUE(JournalFiles(Sample).size() <= 1); // the link alone, when it is the journal
    EXPECT_TRUE(Host.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    OwnFiles, RecompileRunLinkedOwnFileTest,
    testing::Values(LinkedOwnFileCase{"LockToTheRegistryStore", "recompile.lock", "store", false},
                    LinkedOwnFileCase{"DanglingLock", "recompile.lock", "made.txt", true},
                    LinkedOwnFileCase{"CompilerOutput", "log.txt", "notes.txt", false},
                    LinkedOwnFileCase{"RunLog", "recompile.log", "notes.txt", false},
                    LinkedOwnFileCase{"DanglingJournal", "recompile.journal", "made.txt", true},
                    LinkedOwnFileCase{"WorkAreaCopy", "LibD18/FMXpvxd18.dpk", "notes.txt", false}),
    [](const testing::TestParamInfo<LinkedOwnFileCase>& info) { return info.param.Name; });

// A read-only package in the IDE's folders, which the run could not replace
// (nor, once moved aside, put back): every such file is named, and the run
// after they were made writable goes through.
TEST_F(RecompileRunTest, ReadOnlyPackagesAreNamedEachAndTheRunGoesThroughOnceWritable) {
    const RecompileRequest request = Sample.Request(0);
    const std::string bpl = "docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl";
    const std::string dcp = "docs\\RAD Studio\\11.0\\Dcp\\FMXpvxcd18.dcp";
    for (const std::string& file : {bpl, dcp}) {
        Sample.MakeFolder(file.substr(0, file.rfind('\\')));
        Sample.Write(file, "the installed package");
        SetReadOnly(Sample / file, true);
    }
    const UntouchedState untouched(Sample, request.SysProps.LibraryKey);

    const std::string readOnly = " is read-only, and the run would replace it: clear its "
                                 "read-only attribute and start again.";
    EXPECT_EQ(FailedRun(request, Host).StopMessage(),
              DisplayPath(Sample / bpl) + readOnly + "\r\n" + DisplayPath(Sample / dcp) + readOnly);
    untouched.Expect();
    EXPECT_EQ(Sample.Read(bpl), "the installed package");
    EXPECT_TRUE(JournalFiles(Sample).empty());

    for (const std::string& file : {bpl, dcp})
        SetReadOnly(Sample / file, false);
    RunWithoutError(request, Host);
    EXPECT_EQ(Host.Messages.back(), "Done");
    EXPECT_NE(Sample.Read(bpl), "the installed package");
    EXPECT_TRUE(JournalFiles(Sample).empty());
}

// Windows starts no program from a path of 260 characters or more: a
// compiler that deep would give "File not found" for every package.
TEST_F(RecompileRunTest, ACompilerWhosePathReaches260CharactersIsRefusedBeforeAnythingChanges) {
    std::string ide = "deep";
    while ((Sample / (ide + "\\Bin\\dcc32.exe")).size() < 260)
        ide += "\\folder";
    fs::create_directories(Sample.Path(ide).parent_path());
    fs::rename(Sample.Path("ide"), Sample.Path(ide));
    RecompileRequest request = Sample.Request(0);
    request.SysProps.RootDir = Sample / ide;
    const std::string compiler = request.SysProps.RootDir + "\\Bin\\dcc32.exe";
    ASSERT_TRUE(FileExists(compiler));
    const UntouchedState untouched(Sample, request.SysProps.LibraryKey);
    const IdeState before = ReadIdeState(Sample, request);

    EXPECT_EQ(FailedRun(request, Host).StopMessage(),
              "The compiler " + DisplayPath(compiler) + " is " + std::to_string(compiler.size()) +
                  " characters long, over the 259 characters that Windows allows the path of a "
                  "program it starts: install the IDE in a shorter folder.");
    untouched.Expect();
    EXPECT_EQ(ReadIdeState(Sample, request), before);
    EXPECT_TRUE(JournalFiles(Sample).empty());
    EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(RecompileRunTest, ARunOfAnotherInstallationForTheSameIdeRefusesThisOneUntilItEnds) {
    const RecompileRequest request = Sample.Request(0);
    RecompileRequest otherInstallation = request;
    otherInstallation.WorkDir = Sample / "other\\lib\\";
    EXPECT_EQ(IdeLockPath(otherInstallation.SysProps), IdeLockPath(request.SysProps));
    EXPECT_NE(IdeLockPath(Sample.Request(1).SysProps),
              IdeLockPath(request.SysProps)); // x64 has its own
    const UntouchedState untouched(Sample, request.SysProps.LibraryKey);
    const IdeState before = ReadIdeState(Sample, request);
    // as a run of another installation for the same IDE and platform does
    std::unique_ptr<BackgroundProgram> other = HoldRunLock(Sample, IdeLockPath(request.SysProps));

    EXPECT_EQ(RefusedRun(request, Host).StopMessage(),
              "Another recompile is changing RAD Studio XE4 (process " +
                  std::to_string(other->Id()) + ")");
    untouched.Expect();
    EXPECT_EQ(ReadIdeState(Sample, request), before);
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_TRUE(JournalFiles(Sample).empty());

    other.reset(); // killed: the system releases its lock
    RunWithoutError(request, Host);
    EXPECT_EQ(Host.Messages.back(), "Done");
}

// A package folder that the compiler writes into would have its packages
// replaced before the run records them: the default folder is used.
TEST_F(RecompileRunTest, APackageFolderSettingOfTheLibrarysOwnFolderIsPassedOver) {
    const RecompileRequest request = Sample.Request(0);
    const std::string libraryFolder = request.WorkDir + "LibD18";
    PutValue(request.SysProps.LibraryKey, "Package DPL Output", libraryFolder);
    PutValue(request.SysProps.LibraryKey, "Package DCP Output", request.WorkDir);
    const std::string keyName = "HKEY_CURRENT_USER\\" + request.SysProps.LibraryKey;

    RunWithoutError(request, Host);

    EXPECT_EQ(Host.Messages.back(), "Done");
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "Passed over the IDE's \"Package DPL Output\" = \"" + libraryFolder +
                                  "\" of " + keyName + ": its folder " +
                                  DisplayPath(libraryFolder) +
                                  " is the library's own build folder; the default folder is "
                                  "used\r\nBPL folder: " +
                                  DisplayPath(request.SysProps.BplDir) + " (the default)\r\n"))
        << log;
    EXPECT_TRUE(Contains(log, "Passed over the IDE's \"Package DCP Output\" = \"" +
                                  request.WorkDir + "\" of " + keyName + ": its folder " +
                                  DisplayPath(request.WorkDir) +
                                  " is the library's installation folder; the default folder is "
                                  "used\r\nDCP folder: " +
                                  DisplayPath(request.SysProps.DcpDir) + " (the default)\r\n"))
        << log;
    EXPECT_TRUE(Sample.Exists("docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl"));
}

} // namespace
