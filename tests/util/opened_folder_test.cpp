// A folder worked in through the folder opened once: no link at any level
// when it is opened, and none followed when one is swapped in afterwards.

#include "tests/support/temp_folder.h"
#include "tests/util/open_refusal.h"
#include "util/errors.h"
#include "util/opened_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// A folder link, or the reason none was made (the MinGW build's library
// makes none; its test of a POSIX link that Wine shows is apart).
std::string MakeFolderLink(const fs::path& target, const fs::path& link) {
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    return error ? error.message() : "";
}

std::vector<std::string> Names(const std::vector<FolderEntry>& entries) {
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries)
        names.push_back(entry.Name);
    std::ranges::sort(names);
    return names;
}

// Every operation, on names in any script and in a folder whose path is
// past the classic limit of 260 characters.
TEST(OpenedFolderTest, WorksOnAnyNameInADeepFolder) {
    TempFolder temp;
    std::string deep = temp / "IDE";
    CreateFolder(deep);
    while (deep.size() < 300) {
        deep += "\\\u03a9\u03bc\u03ad\u03b3\u03b1 \u6587\u5b57 level";
        CreateFolder(deep);
    }
    const TOpenedFolder folder(deep);
    EXPECT_EQ(folder.Path(), deep + "\\");
    const std::vector<std::string> names = {"J\u00fcrgen Caf\u00e9.bpl",
                                            "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac.bpl",
                                            "\u65e5\u672c\u8a9e.bpl", "with spaces.bpl", "a;b.bpl"};
    for (const std::string& name : names) {
        EXPECT_FALSE(folder.StateOf(name).Exists) << name;
        FileState staged;
        {
            TOpenedFolder::TStaged copy(folder, name, "new " + name);
            staged = copy.State();
            EXPECT_FALSE(folder.StateOf(name).Exists) << name;
            copy.PutInPlace();
        }
        EXPECT_EQ(folder.StateOf(name), staged) << name;
        EXPECT_EQ(folder.Look(name).Kind, TNameKind::File) << name;
        EXPECT_EQ(folder.ReadBytes(name, staged.Size), "new " + name);
        EXPECT_THROW(folder.ReadBytes(name, staged.Size - 1), EFileError) << name;
        folder.Rename(name, name + ".old", TRenameMode::NoReplace);
    }
    // A staged copy that is never put in place leaves nothing.
    { const TOpenedFolder::TStaged dropped(folder, "dropped.bpl", "x"); }
    EXPECT_EQ(Names(folder.List("*")),
              (std::vector<std::string>{names[0] + ".old", names[4] + ".old", names[3] + ".old",
                                        names[1] + ".old", names[2] + ".old"}));
    EXPECT_THROW(folder.Rename(names[0] + ".old", names[1] + ".old", TRenameMode::NoReplace),
                 EFileError);
    folder.Rename(names[0] + ".old", names[1] + ".old", TRenameMode::Replace);
    EXPECT_EQ(folder.ReadBytes(names[1] + ".old"), "new " + names[0]);
    for (const std::string& name : names)
        EXPECT_EQ(folder.Remove(name + ".old"), name != names[0]) << name;
    EXPECT_TRUE(folder.List("*").empty());
}

TEST(OpenedFolderTest, AFolderOrAMissingLevelIsRefusedNamingTheLevel) {
    TempFolder temp;
    temp.MakeFolder("IDE");
    temp.Write("IDE/file.bpl", "x");
    EXPECT_NE(OpenRefusal(temp / "IDE\\missing\\BPL").find("missing\" "), std::string::npos);
    EXPECT_NE(OpenRefusal(temp / "IDE\\file.bpl\\BPL").find("file.bpl\" "), std::string::npos);
    const TOpenedFolder folder(temp / "IDE");
    EXPECT_THROW(folder.ReadBytes("missing.bpl"), EFileError);
    temp.MakeFolder("IDE/folder.bpl");
    EXPECT_THROW(folder.ReadBytes("folder.bpl"), EFileError);
    EXPECT_FALSE(folder.Remove("folder.bpl"));
}

struct SwapCase {
    const char* Level;  // below the test's folder: the level swapped
    const char* Target; // what the link points to
};

class SwappedLevelTest : public testing::TestWithParam<SwapCase> {};

// The folder, or a level above it, renamed away after it was opened and a
// link to another folder put in its place: the writes go into the folder
// that was opened, never through the link. Windows (and Wine) refuse the
// rename itself while the folder is held.
TEST_P(SwappedLevelTest, WritesGoIntoTheOpenedFolder) {
    TempFolder temp;
    temp.MakeFolder("IDE/BPL");
    temp.Write("IDE/BPL/old.bpl", "old");
    temp.MakeFolder("elsewhere/BPL");
    temp.Write("elsewhere/BPL/old.bpl", "elsewhere's");
    const TOpenedFolder folder(temp / "IDE\\BPL");
    std::error_code renameError;
    fs::rename(temp.Path(GetParam().Level), temp.Path("moved"), renameError);
    if (!renameError) {
        ASSERT_EQ(MakeFolderLink(temp.Path(GetParam().Target), temp.Path(GetParam().Level)), "");
    }
    TOpenedFolder::TStaged copy(folder, "new.bpl", "new");
    copy.PutInPlace();
    folder.Rename("old.bpl", "renamed.bpl", TRenameMode::NoReplace);
    EXPECT_TRUE(folder.Remove("renamed.bpl"));
    EXPECT_EQ(FolderNames(temp.Path("elsewhere/BPL")), std::vector<std::string>{"old.bpl"});
    EXPECT_EQ(temp.Read("elsewhere/BPL/old.bpl"), "elsewhere's");
    const std::string opened = renameError                                  ? "IDE/BPL"
                               : GetParam().Level == std::string("IDE/BPL") ? "moved"
                                                                            : "moved/BPL";
    EXPECT_EQ(FolderNames(temp.Path(opened)), std::vector<std::string>{"new.bpl"});
    EXPECT_EQ(temp.Read(opened + "/new.bpl"), "new");
}

INSTANTIATE_TEST_SUITE_P(Levels, SwappedLevelTest,
                         testing::Values(SwapCase{"IDE/BPL", "elsewhere/BPL"},
                                         SwapCase{"IDE", "elsewhere"}));

struct LinkCase {
    const char* Level;  // below the test's folder: the level that is a link
    const char* Target; // what it points to
    const char* Shown;  // the end of the level as the refusal names it
};

class LinkedLevelTest : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkedLevelTest, IsRefusedAtOpenNamingTheLevel) {
    TempFolder temp;
    temp.MakeFolder("elsewhere/BPL");
    temp.Write("elsewhere/BPL/old.bpl", "old");
    if (const std::string level = GetParam().Level; level.find('/') != std::string::npos)
        temp.MakeFolder(level.substr(0, level.find('/')));
    if (const std::string reason =
            MakeFolderLink(temp.Path(GetParam().Target), temp.Path(GetParam().Level));
        !reason.empty())
        GTEST_SKIP() << "This system makes no folder link: " << reason;
    const std::string refusal = OpenRefusal(temp / "IDE\\BPL");
    EXPECT_NE(refusal.find(std::string(GetParam().Shown) + "\" is a link"), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("Replace the link with the folder it points to"), std::string::npos)
        << refusal;
}

INSTANTIATE_TEST_SUITE_P(Levels, LinkedLevelTest,
                         testing::Values(LinkCase{"IDE/BPL", "elsewhere/BPL", "BPL"},
                                         LinkCase{"IDE", "elsewhere", "IDE"}));

} // namespace
