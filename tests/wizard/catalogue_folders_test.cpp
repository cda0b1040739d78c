// What the catalogue finds in the wizard's folder: the language folders under
// "Res" and the first guess of IDE and platform from the library folders.

#include "tests/support/file_attributes.h"
#include "tests/support/temp_folder.h"
#include "wizard/ide_catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using ::testing::UnorderedElementsAreArray;

namespace {

namespace fs = std::filesystem;

class CatalogueFolderTest : public ::testing::Test {
  protected:
    TempFolder Folder;
    // Initialised from Folder, so it must stay declared after it.
    const std::string WorkDir = Folder.WorkDir();
};

// One content of "Res" and the list and selection expected from it.
struct LanguageCase {
    std::vector<std::string> Folders; // under "Res"
    std::vector<std::string> Files;   // under "Res"
    std::vector<std::string> Expected;
    const char* Selected; // nullptr: no selection
};

class FillLanguagesTest : public CatalogueFolderTest,
                          public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(FillLanguagesTest, ListsTheFoldersAndSelectsEnglish) {
    // Made even when the case puts nothing in it; a missing "Res" has a test of its own.
    Folder.MakeFolder("Res");
    for (const std::string& name : GetParam().Folders)
        Folder.MakeFolder("Res/" + name);
    for (const std::string& name : GetParam().Files)
        Folder.Write("Res\\" + name, "x");
    // The list and the index start with stale values: the old item must go, and without English
    // the index must change from 0 to -1.
    std::vector<std::string> items = {"from before"};
    int itemIndex = 0;

    FillLanguages(WorkDir, items, itemIndex);

    // The order is the file system's.
    EXPECT_THAT(items, UnorderedElementsAreArray(GetParam().Expected));
    if (GetParam().Selected) {
        // Stops here on -1, which must not be used as an index below. The selected text is
        // compared and not its place, since the order is not fixed.
        ASSERT_GE(itemIndex, 0);
        EXPECT_EQ(items[itemIndex], GetParam().Selected);
    } else {
        EXPECT_EQ(itemIndex, -1);
    }
}

// English is matched without regard to case but as a whole name, so "Englisch" is not selected.
// Files do not count, not even one named "English".
INSTANTIATE_TEST_SUITE_P(
    Cases, FillLanguagesTest,
    ::testing::Values(
        LanguageCase{
            {"German", "English", "French"}, {}, {"German", "English", "French"}, "English"},
        LanguageCase{{"german", "english"}, {}, {"german", "english"}, "english"},
        LanguageCase{{"ENGLISH"}, {"readme.txt"}, {"ENGLISH"}, "ENGLISH"},
        LanguageCase{
            {"German", "Englisch"}, {"English.xml", "pvxrc.tbc"}, {"German", "Englisch"}, nullptr},
        LanguageCase{{}, {"English"}, {}, nullptr}, LanguageCase{{}, {}, {}, nullptr}));

TEST_F(CatalogueFolderTest, HiddenLanguageFoldersAreLeftOut) {
    Folder.MakeFolder("Res/English");
    const std::string hidden = CreateHiddenFolder(Folder.Path() + "/Res", "German");
    // Checked under the returned name, which has a dot in front on POSIX. Without the folder the
    // test would pass with nothing to leave out.
    ASSERT_TRUE(fs::is_directory(Folder.Path("Res") / hidden));
    std::vector<std::string> items;
    int itemIndex = -1;
    FillLanguages(WorkDir, items, itemIndex);
    // With one visible folder the order cannot vary, so the list is compared directly.
    EXPECT_EQ(items, std::vector<std::string>{"English"});
    EXPECT_EQ(itemIndex, 0);
}

TEST_F(CatalogueFolderTest, WithoutResThereIsNoLanguage) {
    // Stale values again: a missing "Res" must clear the list as an empty one does.
    std::vector<std::string> items = {"from before"};
    int itemIndex = 0;
    // Without its trailing backslash the folder is taken the same.
    FillLanguages(Folder.Path(), items, itemIndex);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(itemIndex, -1);
}

// Folders and files in the wizard's folder and the two indexes guessed from them. Platform is 0
// for a plain library folder and 1 for one ending in x64.
struct GuessCase {
    std::vector<std::string> Folders;
    std::vector<std::string> Files;
    int Compiler;
    int Platform;
};

class GuessCompilerTest : public CatalogueFolderTest,
                          public ::testing::WithParamInterface<GuessCase> {};

TEST_P(GuessCompilerTest, TheOldestPresentLibraryFolderWins) {
    for (const std::string& name : GetParam().Folders)
        Folder.MakeFolder(name);
    for (const std::string& name : GetParam().Files)
        Folder.Write(name, "x");
    const TFirstGuess guess = GuessCompiler(WorkDir);
    EXPECT_EQ(guess.CompilerIndex, GetParam().Compiler);
    EXPECT_EQ(guess.PlatformIndex, GetParam().Platform);
}

// The lower number wins before the platform is looked at: LibD21x64 beats LibD22 and gives 3 and
// 1. Within one number the plain folder beats the x64 one, as LibD19 shows. Files with such names
// do not count, and case does not matter. Unknown numbers such as 17 and 30 give 0 and 0, the same
// as an empty folder. LibD37 is index 12, not 19, because the index is a place in the IDE table.
INSTANTIATE_TEST_SUITE_P(Cases, GuessCompilerTest,
                         ::testing::Values(GuessCase{{}, {}, 0, 0},
                                           GuessCase{{"LibD18", "LibD26"}, {}, 0, 0},
                                           GuessCase{{"LibD20x64"}, {}, 2, 1},
                                           GuessCase{{"LibD21x64", "LibD22"}, {}, 3, 1},
                                           GuessCase{{"LibD19", "LibD19x64"}, {}, 1, 0},
                                           GuessCase{{"LibD26x64"}, {}, 8, 1},
                                           GuessCase{{"libd23"}, {}, 5, 0},
                                           GuessCase{{"LibD24"}, {"LibD18", "LibD18x64"}, 6, 0},
                                           GuessCase{{"LibD17", "LibD30", "LibD"}, {}, 0, 0},
                                           GuessCase{{"LibD37x64"}, {}, 12, 1},
                                           GuessCase{{"LibD37", "LibD27x64"}, {}, 9, 1}));

} // namespace
