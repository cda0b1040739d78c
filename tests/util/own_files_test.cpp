// The program's own files (its lock, its logs, the output it hands a child)
// are written where they lie: a link, a folder, a device or a second name
// there is refused before anything is written, and nothing it points to is
// touched or created.

#include "tests/support/file_attributes.h"
#include "tests/support/temp_folder.h"
#include "util/errors.h"
#include "util/file_lock.h"
#include "util/fs.h"
#include "util/fs_checks.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// What the test puts where the program's file goes, beside "target.txt"
// (which holds "the user's file").
enum class Planted { Link, RelativeLink, DanglingLink, Folder, Pipe, SecondName };

struct PlantedCase {
    const char* Name;
    Planted What;
    const char* Refusal; // how the error goes on after the path
};

const PlantedCase PlantedCases[] = {
    {"Link", Planted::Link, "It is a link"},
    {"RelativeLink", Planted::RelativeLink, "It is a link"},
    {"DanglingLink", Planted::DanglingLink, "It is a link"},
    {"Folder", Planted::Folder, "It is a folder"},
    {"Pipe", Planted::Pipe, "It is a device, pipe or socket"},
    {"SecondName", Planted::SecondName, "It has a second name"},
};

// False when this file system cannot hold it (links and pipes under Wine).
bool Plant(const TempFolder& temp, Planted what) {
    const fs::path own = temp.Path("own.txt");
    std::error_code failed;
    switch (what) {
    case Planted::Link:
        fs::create_symlink(temp.Path("target.txt"), own, failed);
        break;
    case Planted::RelativeLink:
        fs::create_symlink("target.txt", own, failed);
        break;
    case Planted::DanglingLink:
        fs::create_symlink(temp.Path("created.txt"), own, failed);
        break;
    case Planted::Folder:
        fs::create_directory(own, failed);
        break;
    case Planted::SecondName:
        fs::create_hard_link(temp.Path("target.txt"), own, failed);
        break;
    case Planted::Pipe:
        return MakePipe(own);
    }
    return !failed;
}

// The ways the program writes a file of its own.
struct OwnFileWrite {
    const char* Name;
    std::function<void(const std::string&)> Write;
};

const OwnFileWrite OwnFileWrites[] = {
    {"Append", [](const std::string& path) { AppendOwnFileBytes(path, "a line\r\n"); }},
    {"Replace", [](const std::string& path) { ReplaceOwnFileBytes(path, "a log\r\n"); }},
    {"Lock", [](const std::string& path) { TryLockFile(path); }},
    {"Rewrite",
     [](const std::string& path) {
         const std::intptr_t file = OpenOwnFile(path, TOwnFileUse::Rewrite);
         ASSERT_EQ(file, InvalidOwnFile) << "opened";
     }},
};

class OwnFileTest : public testing::TestWithParam<std::tuple<PlantedCase, OwnFileWrite>> {};

TEST_P(OwnFileTest, IsRefusedAndWhatItPointsToStaysAsItWas) {
    const auto& [planted, write] = GetParam();
    TempFolder temp;
    temp.Write("target.txt", "the user's file");
    if (!Plant(temp, planted.What))
        GTEST_SKIP() << "this file system holds no " << planted.Name;
    const std::string own = temp / "own.txt";
    EXPECT_FALSE(IsOwnFileName(LookAtName(own)));
    try {
        write.Write(own);
        FAIL() << "written";
    } catch (const EFileError& error) {
        EXPECT_EQ(std::string(error.what())
                      .find("Cannot open file \"" + DisplayPath(own) + "\". " + planted.Refusal),
                  0u)
            << error.what();
    }
    EXPECT_EQ(temp.Read("target.txt"), "the user's file");
    EXPECT_FALSE(temp.Exists("created.txt"));
}

INSTANTIATE_TEST_SUITE_P(Planted, OwnFileTest,
                         testing::Combine(testing::ValuesIn(PlantedCases),
                                          testing::ValuesIn(OwnFileWrites)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).Name) +
                                    std::get<1>(info.param).Name;
                         });

TEST(OwnFileTest, AFileOfOneNameOrNoneIsWrittenWhereItLies) {
    TempFolder temp;
    const std::string log = temp / "log.txt";
    AppendOwnFileBytes(log, "one\r\n");
    AppendOwnFileBytes(log, "two\r\n");
    EXPECT_EQ(temp.Read("log.txt"), "one\r\ntwo\r\n");
    ReplaceOwnFileBytes(log, "anew\r\n");
    EXPECT_EQ(temp.Read("log.txt"), "anew\r\n");
    const TLockAttempt lock = TryLockFile(temp / "run.lock");
    EXPECT_TRUE(lock.Lock);
    EXPECT_EQ(LookAtName(log).Kind, TNameKind::File);
    EXPECT_EQ(LookAtName(temp / "missing.txt").Kind, TNameKind::None);
}

} // namespace
