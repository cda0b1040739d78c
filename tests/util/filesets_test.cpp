/*
 * Checks the splitting of mask lists, and the copying and deleting of files chosen by such lists.
 * The file tests share a fixture that builds a source and a target folder anew for each test; a
 * test runs one operation and compares the sorted listing of what is left. That listing omits
 * hidden entries, so the hidden file is looked up by its own path.
 */
#include "tests/support/file_attributes.h"
#include "tests/support/temp_folder.h"
#include "util/errors.h"
#include "util/filesets.h"
#include "util/fs.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

struct SplitCase {
    const char* Text;
    Names Items;
};

class SplitStringTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitStringTest, SplitsAtEverySeparator) {
    // The stale entry must go: for an empty text the expected list is empty, so a SplitString that
    // only appended would fail.
    Names list{"stale"};
    SplitString(GetParam().Text, list, ' ');
    EXPECT_EQ(list, GetParam().Items) << '"' << GetParam().Text << '"';
}

// A separator ends an item rather than standing between two: "a " gives one item, while " a"
// starts with an empty one and "a  b" has an empty one in the middle.
INSTANTIATE_TEST_SUITE_P(Cases, SplitStringTest,
                         testing::Values(SplitCase{"a b", {"a", "b"}},
                                         SplitCase{"a  b", {"a", "", "b"}}, SplitCase{"a ", {"a"}},
                                         SplitCase{" a", {"", "a"}}, SplitCase{"", {}},
                                         SplitCase{"*.*", {"*.*"}}));

TEST(FolderTest, SystemFolderHasNoTrailingDelimiter) {
    const std::string folder = GetSystemFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '\\');
}

// A source folder of plain, hidden and nested entries, and an empty target.
class FileSetTest : public testing::Test {
  protected:
    void SetUp() override {
        CreateFolder(Source);
        CreateFolder(Target);
        // Each file holds its own name, so the bytes of a copy tell which source it came from.
        for (const char* name : {"a.pas", "b.inc", "c.dcu", "d.bak", "e.~pas", "noext"})
            WriteFileBytes(Source + "\\" + name, name);
        // A folder whose name fits *.pas: masks choose files only, so it must be neither copied
        // nor deleted.
        CreateFolder(Source + "\\sub.pas");
        Hidden = Source + "\\" + CreateHiddenFile(Source, "hidden.pas");
    }

    static Names Sorted(const std::string& folder) {
        Names names;
        for (const FolderEntry& entry : ListFolder(folder, "*.*"))
            names.push_back(entry.Name);
        std::ranges::sort(names);
        return names;
    }

    // Temp stays declared before Source and Target, because members are initialised in that order
    // and both paths are built from it.
    TempFolder Temp;
    const std::string Source = Temp / "src";
    const std::string Target = Temp / "dst";
    std::string Hidden;
};

TEST_F(FileSetTest, MaskListWithExtraBlanksCopiesExactlyItsFiles) {
    // The extra blanks and the tab must not turn into masks of their own, and *.INC takes b.inc
    // whatever the letter case.
    CopyFileSet(Source, Target, " \t *.pas   *.INC  ", "");
    EXPECT_EQ(Sorted(Target), (Names{"a.pas", "b.inc"}));
    EXPECT_EQ(ReadFileBytes(Target + "\\a.pas"), "a.pas");
}

TEST_F(FileSetTest, EverythingButExcludedKindsAndNeverHiddenFiles) {
    CopyFileSet(Source + "\\", Target, "*.*", "*.dcu *.~*");
    EXPECT_EQ(Sorted(Target), (Names{"a.pas", "b.inc", "d.bak", "noext"}));
}

TEST_F(FileSetTest, MissingFoldersCopyNothing) {
    CopyFileSet(Temp / "none", Target, "*.*", "");
    CopyFileSet(Source, Temp / "none", "*.*", "");
    EXPECT_TRUE(Sorted(Target).empty());
    EXPECT_FALSE(IsDirectory(Temp / "none"));
}

TEST_F(FileSetTest, DeleteFileSetLeavesHiddenAndReadOnlyFiles) {
    SetReadOnly(Source + "\\b.inc", true);
    // Of the entries that fit the masks only a.pas goes: b.inc is read-only, hidden.pas is hidden
    // and sub.pas is a folder.
    DeleteFileSet(Source, "*.pas *.inc");
    EXPECT_EQ(Sorted(Source), (Names{"b.inc", "c.dcu", "d.bak", "e.~pas", "noext", "sub.pas"}));
    EXPECT_TRUE(FileExists(Hidden));
}

TEST_F(FileSetTest, DeleteAllExceptWithOverlappingMasksKeepsTheirFiles) {
    // a.pas fits two masks and c.dcu one; a single match is enough to keep a file.
    DeleteAllExcept(Source, "*.pas a*.pas  *.dcu");
    EXPECT_EQ(Sorted(Source), (Names{"a.pas", "c.dcu", "sub.pas"}));
    EXPECT_TRUE(FileExists(Hidden));
}

TEST_F(FileSetTest, CopyOneFileOntoReadOnlyTargetRaisesAndKeepsIt) {
    const std::string target = Target + "\\a.pas";
    WriteFileBytes(target, "old");
    SetReadOnly(target, true);
    EXPECT_THROW(CopyOneFile(Source + "\\a.pas", target), EFileError);
    EXPECT_EQ(ReadFileBytes(target), "old");
}

TEST_F(FileSetTest, CopyOneFileReplacesTargetAndSkipsMissingFolder) {
    // The old content is longer than the five new bytes, so a target that was not emptied first
    // would show a leftover tail.
    WriteFileBytes(Target + "\\A.PAS", "old content, longer");
    CopyOneFile(Source + "\\a.pas", Target + "\\A.PAS");
    EXPECT_EQ(ReadFileBytes(Target + "\\a.pas"), "a.pas");
    EXPECT_NO_THROW(CopyOneFile(Source + "\\a.pas", Temp / "none\\a.pas"));
    EXPECT_FALSE(FileExists(Temp / "none\\a.pas"));
}

TEST_F(FileSetTest, CopyOneFileLosesNoFileOnBadSourceOrSelfCopy) {
    const std::string target = Target + "\\keep.txt";
    WriteFileBytes(target, "keep");
    // A source that cannot be read must be noticed before the target is emptied, and so must a
    // target that is the source itself.
    EXPECT_THROW(CopyOneFile(Source + "\\missing.pas", target), EFileError);
    EXPECT_EQ(ReadFileBytes(target), "keep");
    CopyOneFile(target, target);
    EXPECT_EQ(ReadFileBytes(target), "keep");
}

} // namespace
