// The native build's opened folders: levels and names looked up ignoring
// letter case, as Windows does, and never one that two entries could be.

#include "tests/support/temp_folder.h"
#include "tests/util/open_refusal.h"
#include "util/errors.h"
#include "util/opened_folder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(OpenedFolderPosixTest, EachLevelAndNameIsFoundIgnoringLetterCase) {
    TempFolder temp;
    temp.MakeFolder("IDE/BPL");
    temp.Write("IDE/BPL/PVX.bpl", "old");
    const TOpenedFolder folder(temp / "ide\\bpl");
    EXPECT_EQ(folder.ReadBytes("pvx.BPL"), "old");
    TOpenedFolder::TStaged copy(folder, "Pvx.Bpl", "new");
    copy.PutInPlace();
    EXPECT_EQ(FolderNames(temp.Path("IDE/BPL")), std::vector<std::string>{"PVX.bpl"});
    EXPECT_EQ(temp.Read("IDE/BPL/PVX.bpl"), "new");
}

// A link "bpl" beside the folder "BPL" would pass a check that ignores
// letter case for the folder, and lead elsewhere.
TEST(OpenedFolderPosixTest, ALevelThatTwoEntriesMatchIsRefused) {
    TempFolder temp;
    temp.MakeFolder("IDE/BPL");
    temp.MakeFolder("elsewhere");
    fs::create_directory_symlink(temp.Path("elsewhere"), temp.Path("IDE/bpl"));
    for (const char* asked : {"IDE\\BPL", "IDE\\bpl", "IDE\\Bpl"}) {
        const std::string refusal = OpenRefusal(temp / asked);
        EXPECT_NE(refusal.find("matches 2 entries that differ only in letter case (\""),
                  std::string::npos)
            << refusal;
    }
}

TEST(OpenedFolderPosixTest, ANameThatTwoEntriesMatchIsRefused) {
    TempFolder temp;
    temp.MakeFolder("BPL");
    temp.Write("BPL/PVX.bpl", "one");
    temp.Write("BPL/pvx.BPL", "two");
    const TOpenedFolder folder(temp / "BPL");
    const std::vector<std::function<void()>> uses = {
        [&] { folder.StateOf("pvx.bpl"); },
        [&] { folder.Look("Pvx.bpl"); },
        [&] { folder.ReadBytes("PVX.BPL"); },
        [&] { folder.Remove("pvx.bpl"); },
        [&] { folder.Rename("pvx.bpl", "other.bpl", TRenameMode::NoReplace); },
        [&] { folder.Rename("other.bpl", "pvx.bpl", TRenameMode::Replace); },
        [&] { TOpenedFolder::TStaged(folder, "pvx.bpl", "new"); },
    };
    for (const std::function<void()>& use : uses)
        EXPECT_THROW(use(), EFileError);
    EXPECT_EQ(FolderNames(temp.Path("BPL")), (std::vector<std::string>{"PVX.bpl", "pvx.BPL"}));
    EXPECT_EQ(temp.Read("BPL/PVX.bpl"), "one");
}

} // namespace
