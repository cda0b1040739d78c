// How Windows-form paths reach the POSIX file system.

#include "tests/support/temp_folder.h"
#include "util/fs.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Puts a folder and a file with mixed-case names on disk. The tests ask for them in other cases,
// so a right answer has to come from the names on disk and not from the path passed in.
class NativePathTest : public testing::Test {
  protected:
    void SetUp() override {
        CreateFolder(Temp / "Res");
        WriteFileBytes(Temp / "Res\\Strings.xml", "x");
    }
    TempFolder Temp;
};

TEST_F(NativePathTest, ExistingNamesResolveIgnoringCase) {
    EXPECT_EQ(NativePath(Temp.Path() + "\\RES\\strings.XML"), Temp.Path() + "/Res/Strings.xml");
    EXPECT_EQ(ReadFileBytes(Temp / "res\\STRINGS.xml"), "x");
}

TEST_F(NativePathTest, MissingNamesKeepTheirSpelling) {
    // Each level is resolved by itself: "res" exists and becomes "Res", while "New" and "File.TXT"
    // match nothing and stay as written.
    EXPECT_EQ(NativePath(Temp / "res\\New\\File.TXT"), Temp.Path() + "/Res/New/File.TXT");
    WriteFileBytes(Temp / "RES\\Log.txt", "y");
    EXPECT_EQ(ReadFileBytes(Temp.Path() + "/Res/Log.txt"), "y");
}

TEST_F(NativePathTest, TrailingDelimiterAndPosixPathsPass) {
    // The trailing delimiter is kept, turned into a slash.
    EXPECT_EQ(NativePath(Temp.Path() + "\\res\\"), Temp.Path() + "/Res/");
    EXPECT_EQ(NativePath(Temp.Path() + "/res\\strings.xml"), Temp.Path() + "/Res/Strings.xml");
    EXPECT_EQ(NativePath("/"), "/");
    EXPECT_EQ(NativePath(""), "");
}

TEST_F(NativePathTest, RelativePathsResolveInTheCurrentFolder) {
    const std::string before = GetCurrentFolder();
    SetCurrentFolder(Temp.Path());
    EXPECT_EQ(NativePath("res\\strings.xml"), "Res/Strings.xml");
    // The dot levels stay in the result instead of being collapsed, and the names around them are
    // still looked up.
    EXPECT_EQ(NativePath(".\\RES\\..\\res"), "./Res/../Res");
    SetCurrentFolder(before);
}

// Listings of a folder are kept between calls; each change must still be seen.
TEST_F(NativePathTest, ChangesAfterAnEarlierLookAreSeen) {
    namespace fs = std::filesystem;
    const fs::path res = fs::path(Temp.Path()) / "Res";
    // This first look makes the folder's listing known while it has no such file; the lookups
    // below fail if that listing is reused unchecked.
    EXPECT_EQ(NativePath(Temp / "res\\late.txt"), Temp.Path() + "/Res/late.txt");
    WriteFileBytes(Temp / "res\\Own.txt", "");
    EXPECT_EQ(NativePath(Temp / "res\\OWN.txt"), Temp.Path() + "/Res/Own.txt");
    std::ofstream(res / "Late.TXT").put('x'); // as another program would
    EXPECT_EQ(NativePath(Temp / "res\\late.txt"), Temp.Path() + "/Res/Late.TXT");
    fs::rename(res / "Late.TXT", res / "LATE.txt");
    EXPECT_EQ(NativePath(Temp / "res\\late.TXT"), Temp.Path() + "/Res/LATE.txt");

    // The folder is made anew under the same path. Own.txt went with the old one, so "own.txt"
    // must now keep the spelling asked for.
    fs::remove_all(res);
    fs::create_directory(res);
    std::ofstream(res / "Other.txt").put('x');
    EXPECT_EQ(NativePath(Temp / "res\\own.txt"), Temp.Path() + "/Res/own.txt");
    EXPECT_EQ(NativePath(Temp / "res\\OTHER.txt"), Temp.Path() + "/Res/Other.txt");
}

// Replacements take the folder's own spelling of a name, with the folder kept
// open or not, and see what other programs change meanwhile.
TEST_F(NativePathTest, ReplacementsFollowTheFolderSpelling) {
    namespace fs = std::filesystem;
    const fs::path res = fs::path(Temp.Path()) / "Res";
    ReplaceFileBytes(Temp / "res\\Strings.xml", "as spelled");
    {
        // The holder is given another letter case and a trailing delimiter than the calls below;
        // they must all come to the same folder.
        const TFolderKeptOpen kept(Temp / "RES\\");
        ReplaceFileBytes(Temp / "RES\\strings.XML", "other case");
        ReplaceFileBytes(Temp / "res\\New.txt", "new");
        std::ofstream(res / "Late.TXT").put('x'); // as another program would
        ReplaceFileBytes(Temp / "res\\late.txt", "late");
        // Three names and no more: "strings.XML" went to Strings.xml, and "late.txt" to the
        // Late.TXT that appeared after the folder was opened.
        EXPECT_EQ(FolderNames(res),
                  (std::vector<std::string>{"Late.TXT", "New.txt", "Strings.xml"}));
        EXPECT_EQ(ReadFileBytes(Temp / "Res\\Strings.xml"), "other case");
        EXPECT_EQ(ReadFileBytes(Temp / "Res\\Late.TXT"), "late");
    }
    // The holder is gone by now. A replacement that still used the old open folder would write
    // into a removed one and never reach NEW.txt.
    fs::remove_all(res);
    fs::create_directory(res);
    std::ofstream(res / "NEW.txt").put('x');
    ReplaceFileBytes(Temp / "res\\new.TXT", "in the new folder");
    EXPECT_EQ(FolderNames(res), std::vector<std::string>{"NEW.txt"});
    EXPECT_EQ(ReadFileBytes(Temp / "Res\\NEW.txt"), "in the new folder");
}

// The current folder kept open is let go with its holder: later writes follow
// the current folder wherever it then is.
TEST_F(NativePathTest, AKeptCurrentFolderIsLetGo) {
    CreateFolder(Temp / "Two");
    const std::string before = GetCurrentFolder();
    SetCurrentFolder(Temp / "Res");
    {
        // An empty path stands for the current folder, here Res.
        const TFolderKeptOpen kept("");
        ReplaceFileBytes("kept.txt", "1");
    }
    // Had the holder's folder stayed in use, later.txt would land in Res and the read from Two
    // would fail.
    SetCurrentFolder(Temp / "Two");
    ReplaceFileBytes("later.txt", "2");
    SetCurrentFolder(before);
    EXPECT_EQ(ReadFileBytes(Temp / "Res\\kept.txt"), "1");
    EXPECT_EQ(ReadFileBytes(Temp / "Two\\later.txt"), "2");
}

TEST_F(NativePathTest, RelativeLookupsFollowTheCurrentFolder) {
    CreateFolder(Temp / "Two");
    WriteFileBytes(Temp / "Two\\Only.txt", "");
    const std::string before = GetCurrentFolder();
    SetCurrentFolder(Temp / "Res");
    EXPECT_EQ(NativePath("strings.XML"), "Strings.xml");
    SetCurrentFolder(Temp / "Two");
    // The same relative path gave "Strings.xml" a moment ago in Res. Two has no such file, so a
    // listing remembered by relative path alone would give the wrong answer here.
    EXPECT_EQ(NativePath("strings.XML"), "strings.XML");
    EXPECT_EQ(NativePath("ONLY.txt"), "Only.txt");
    SetCurrentFolder(before);
}

TEST(NativePathDriveTest, DriveLetterStandsForTheRoot) {
    EXPECT_EQ(NativePath("C:"), "/");
    EXPECT_EQ(NativePath("c:\\"), "/");
    EXPECT_EQ(NativePath("C:\\TMP"), "/tmp");
    // A drive letter is dropped, whichever it is. Even a path without a slash after the colon
    // counts from the root, and not from a current folder of that drive.
    EXPECT_EQ(NativePath("D:tmp\\none"), "/tmp/none");
}

// Messages show the path that NativePath resolves, in the letter case given.
TEST(DisplayPathTest, ShowsSlashesAndTheRootForADrive) {
    // These paths need not exist, since DisplayPath changes only delimiters and the drive:
    // "RES\English" keeps its capitals, where NativePath would take the spelling on disk.
    const struct {
        const char* Path;
        const char* Shown;
    } cases[] = {
        {"/tmp/x/lib\\LibD18\\FMXpvxd18.dpk", "/tmp/x/lib/LibD18/FMXpvxd18.dpk"},
        {"/tmp/x/lib\\", "/tmp/x/lib/"},
        {"C:\\Program Files\\IDE", "/Program Files/IDE"},
        {"d:Tee\\Units", "/Tee/Units"},
        {"RES\\English", "RES/English"},
        {"/already/posix", "/already/posix"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayPath(c.Path), c.Shown) << c.Path;
}

} // namespace
