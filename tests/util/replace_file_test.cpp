// Files replaced whole: through a hidden temporary file beside them, which a
// killed writer may leave and the next writer in the folder removes.

#include "tests/support/full_disk.h"
#include "tests/support/temp_folder.h"
#include "util/errors.h"
#include "util/file_lock.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/temporary_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A process number that no running process has on either system.
constexpr std::uint32_t EndedProcess = 2147483644;

// This program's process number, as a lock file it holds records it.
std::uint32_t OwnProcess() {
    TempFolder temp;
    const TLockAttempt held = TryLockFile(temp / "own.lock");
    return TryLockFile(temp / "own.lock").Holder;
}

struct WriterCase {
    const char* Name;
    std::optional<std::uint32_t> Writer;
};

class TemporaryFileWriterTest : public testing::TestWithParam<WriterCase> {};

TEST_P(TemporaryFileWriterTest, ReadsTheWriterOnlyFromATemporaryFileName) {
    EXPECT_EQ(TemporaryFileWriter(GetParam().Name), GetParam().Writer) << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, TemporaryFileWriterTest,
    testing::Values(WriterCase{".4711-0.vrtmp", 4711}, WriterCase{".12-345.vrtmp", 12},
                    // An earlier version's names, which repeated the file's name.
                    WriterCase{".FMXpvxd18.bpl.4711-0.vrtmp", 4711},
                    WriterCase{".a.b.c.12-345.vrtmp", 12}, WriterCase{".x.1-0.vrtmp", 1},
                    WriterCase{"FMXpvxd18.bpl.4711-0.vrtmp", std::nullopt}, // not hidden
                    WriterCase{"..4711-0.vrtmp", std::nullopt},             // an empty name
                    WriterCase{".x.4711.vrtmp", std::nullopt},              // no attempt
                    WriterCase{".x.47a1-0.vrtmp", std::nullopt},
                    WriterCase{".x.4711-0.tmp", std::nullopt},
                    WriterCase{".x.99999999999-0.vrtmp", std::nullopt}, // no process number
                    WriterCase{".vrtmp", std::nullopt}));

TEST(TemporaryFileNameTest, NamesTheProcessAndTheAttemptOnly) {
    EXPECT_EQ(TemporaryFileName(4711, 2), ".4711-2.vrtmp");
    EXPECT_EQ(TemporaryFileWriter(TemporaryFileName(77, 0)), 77u);
}

// The temporary name does not repeat the file's: a file whose name is as long
// as names get (255 characters) is replaced where it could be written.
TEST(ReplaceFileTest, ReplacesAFileWhoseNameIsAsLongAsNamesGet) {
    TempFolder temp;
    const std::string name = std::string(251, 'n') + ".bpl";
    WriteFileBytes(temp / name, "old");

    ReplaceFileBytes(temp / name, "new");

    EXPECT_EQ(ReadFileBytes(temp / name), "new");
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::string>{name});
}

TEST(ReplaceFileTest, TheFirstReplacementInAFolderRemovesOnlyLeftoversOfEndedPrograms) {
    TempFolder temp;
    const std::string ended = TemporaryFileName(EndedProcess, 0);
    // This program is running: its own temporary files are being written.
    const std::string running = TemporaryFileName(OwnProcess(), 0);
    for (const std::string& name :
         {ended, running, std::string(".pvx.bpl.tmp"), std::string("pvx.bpl.4711-0.vrtmp")})
        temp.Write(name, "left over");

    ReplaceFileBytes(temp / "pvx.bpl", "new");

    EXPECT_EQ(
        FolderNames(temp.Path()),
        (std::vector<std::string>{running, ".pvx.bpl.tmp", "pvx.bpl", "pvx.bpl.4711-0.vrtmp"}));
    EXPECT_EQ(temp.Read("pvx.bpl"), "new");
}

// Each write that replaces a file, on a file system with no room left.
struct FullDiskCase {
    const char* Name;
    void (*Replace)(const std::string& target);
};

class ReplaceOnAFullDiskTest : public testing::TestWithParam<FullDiskCase> {};

TEST_P(ReplaceOnAFullDiskTest, KeepsTheOldFileAndLeavesNoTemporary) {
    const FullDisk disk("util");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Missing();
    const std::string old(127, 'o');
    ReplaceFileBytes(disk / "FMXpvxd18.bpl", old);
    disk.Fill();

    try {
        GetParam().Replace(disk / "FMXpvxd18.bpl");
        FAIL() << "the write succeeded on a full disk";
    } catch (const EFileError& error) {
        EXPECT_NE(error.Message().find(DisplayPath(disk / "FMXpvxd18.bpl")), std::string::npos)
            << error.Message();
    }
    EXPECT_EQ(ReadFileBytes(disk / "FMXpvxd18.bpl"), old);
    EXPECT_EQ(disk.Names(), (std::vector<std::string>{"FMXpvxd18.bpl", "filler", "mounted.mark"}));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, ReplaceOnAFullDiskTest,
    testing::Values(FullDiskCase{"ReplaceFileBytes",
                                 [](const std::string& target) {
                                     ReplaceFileBytes(target, std::string(4096, 'n'));
                                 }},
                    FullDiskCase{"CopyOneFile",
                                 [](const std::string& target) {
                                     TempFolder source;
                                     source.Write("FMXpvxd18.bpl", std::string(4096, 'n'));
                                     CopyOneFile(source / "FMXpvxd18.bpl", target);
                                 }}),
    [](const testing::TestParamInfo<FullDiskCase>& info) { return info.param.Name; });

} // namespace
