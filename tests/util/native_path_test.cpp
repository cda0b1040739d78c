// How Windows-form paths reach the POSIX file system.

#include "tests/util/temp_folder.h"
#include "util/fs.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(NativePath(Temp / "res\\New\\File.TXT"), Temp.Path() + "/Res/New/File.TXT");
    WriteFileBytes(Temp / "RES\\Log.txt", "y");
    EXPECT_EQ(ReadFileBytes(Temp.Path() + "/Res/Log.txt"), "y");
}

TEST_F(NativePathTest, TrailingDelimiterAndPosixPathsPass) {
    EXPECT_EQ(NativePath(Temp.Path() + "\\res\\"), Temp.Path() + "/Res/");
    EXPECT_EQ(NativePath(Temp.Path() + "/res\\strings.xml"), Temp.Path() + "/Res/Strings.xml");
    EXPECT_EQ(NativePath("/"), "/");
    EXPECT_EQ(NativePath(""), "");
}

TEST_F(NativePathTest, RelativePathsResolveInTheCurrentFolder) {
    const std::string before = GetCurrentFolder();
    SetCurrentFolder(Temp.Path());
    EXPECT_EQ(NativePath("res\\strings.xml"), "Res/Strings.xml");
    EXPECT_EQ(NativePath(".\\RES\\..\\res"), "./Res/../Res");
    SetCurrentFolder(before);
}

TEST(NativePathDriveTest, DriveLetterStandsForTheRoot) {
    EXPECT_EQ(NativePath("C:"), "/");
    EXPECT_EQ(NativePath("c:\\"), "/");
    EXPECT_EQ(NativePath("C:\\TMP"), "/tmp");
    EXPECT_EQ(NativePath("D:tmp\\none"), "/tmp/none");
}

} // namespace
