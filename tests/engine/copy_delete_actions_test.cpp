/*
 * Runs the copy and delete actions on real files in a temporary folder and compares the resulting
 * folder contents with tables of expected names. The fixture fills "src" and leaves "dst" empty,
 * and both tables share one row type that is turned into a step of either kind. Besides the files,
 * the tests check the log: a copy writes a line even when it copies nothing, while a delete writes
 * none.
 */
#include "engine/copy_delete_actions.h"
#include "tests/support/temp_folder.h"
#include "util/fs.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A source folder with sources, a build output, backups, IDE settings,
// header and object files, and a sub-folder that no action descends into;
// listed in the sorted order FilesIn gives.
const Names SourceFiles{"a.pas", "b.PAS", "c.dcu", "d.bak", "e.~pas", "f.hpp", "g.obj", "h.cfg"};

class FileActionTest : public testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so no test sees files changed by another.
    // Each file's content carries its own name, which lets a test tell a copied file from an older
    // one.
    FileActionTest() {
        Dir.MakeFolder("src/sub");
        Dir.Write("src/sub/inner.pas", "inner");
        for (const std::string& name : SourceFiles)
            Dir.Write("src/" + name, "content of " + name);
        Dir.MakeFolder("dst");
    }

    // Directory iteration has no defined order, so the names are sorted before comparison.
    // Sub-folders are neither listed nor entered.
    Names FilesIn(const std::string& folder) const {
        Names names;
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path(folder)))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        return names;
    }

    // A log that was never written reads as empty text, so a test can compare it without checking
    // for the file first.
    std::string Log() const { return Dir.Exists("recompile.log") ? Dir.Read("recompile.log") : ""; }

    // The log line of a copy between folders of WorkDir.
    std::string CopyLine(const std::string& from, const std::string& to) const {
        return " Copy files from " + DisplayPath(Dir.WorkDir() + from) + " to " +
               DisplayPath(Dir.WorkDir() + to) + "\r\n";
    }

    // The step's folders are relative to WorkDir, which goes to the action as a separate argument.
    void Copy(const TFileSetStep& step) const { CopyAction(TCopyStep{step}, Dir.WorkDir()); }
    void Delete(const TFileSetStep& step) const { DeleteAction(TDeleteStep{step}, Dir.WorkDir()); }

    TempFolder Dir;
};

struct FileSetCase {
    const char* Name;
    TFileSetKind Kind;
    const char* Files;
    bool Backups;
    bool HeadersAndObjects;
    Names Expected; // the copied files, or the files left after a delete
};

// Both actions get the same fields, so a delete case carries "dst\" too, though its test looks
// only at "src".
TFileSetStep FileSetStep(const FileSetCase& c) {
    return {"src\\", "dst\\", c.Kind, c.Files, c.Backups, c.HeadersAndObjects};
}

std::string CaseName(const testing::TestParamInfo<FileSetCase>& info) {
    return info.param.Name;
}

class CopyActionTest : public FileActionTest, public testing::WithParamInterface<FileSetCase> {};

// Checking "src" again shows that a copy does not move files, and "dst/sub" must not appear
// because copying stays in the top folder.
TEST_P(CopyActionTest, CopiesTheChosenFilesAndLeavesTheSourceAsItWas) {
    Copy(FileSetStep(GetParam()));
    EXPECT_EQ(FilesIn("dst"), GetParam().Expected);
    EXPECT_EQ(FilesIn("src"), SourceFiles);
    EXPECT_FALSE(Dir.Exists("dst/sub"));
    EXPECT_EQ(Log(), CopyLine("src\\", "dst\\"));
}

using enum TFileSetKind;

// When copying, the flags take files away from the chosen set. In "AllWithBothFlags" the backup
// flag drops d.bak, e.~pas and h.cfg, the header flag drops f.hpp and g.obj, and three of the
// eight files remain. Masks ignore letter case, so "*.pas" also picks b.PAS.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CopyActionTest,
    testing::Values(
        FileSetCase{"All", All, "", false, false, SourceFiles},
        FileSetCase{"AllWithBothFlags", All, "", true, true, {"a.pas", "b.PAS", "c.dcu"}},
        FileSetCase{
            "SelectedMatchesIgnoringCase", Selected, "*.pas", true, true, {"a.pas", "b.PAS"}},
        FileSetCase{"SelectedWithoutFilesCopiesNothing", Selected, "", false, false, {}},
        FileSetCase{"AllExceptLeavesOutFilesAndFlaggedMasks",
                    AllExcept,
                    "*.dcu",
                    true,
                    true,
                    {"a.pas", "b.PAS"}},
        FileSetCase{"AllExceptWithoutFilesLeavesOutOnlyFlaggedMasks",
                    AllExcept,
                    "",
                    true,
                    false,
                    {"a.pas", "b.PAS", "c.dcu", "f.hpp", "g.obj"}}),
    CaseName);

TEST_F(FileActionTest, CopyReplacesSameNamedFilesAndKeepsTheTargetsOthers) {
    Dir.Write("dst/a.pas", "old");
    Dir.Write("dst/keep.bak", "backup in the target");
    // The backup flag is set, yet keep.bak survives: the flag filters what is copied and does not
    // clean the target.
    Copy({"src\\", "dst\\", Selected, "a.pas", true, false});
    EXPECT_EQ(Dir.Read("dst/a.pas"), "content of a.pas");
    EXPECT_EQ(Dir.Read("dst/keep.bak"), "backup in the target");
}

TEST_F(FileActionTest, CopyFromAFolderWithoutTrailingBackslashOrInOtherLetterCase) {
    // "SRC" lacks the backslash that joins folder and file name, so the action has to supply it.
    Copy({"SRC", "Dst\\", Selected, "c.dcu", false, false});
    EXPECT_EQ(FilesIn("dst"), Names{"c.dcu"});
}

// A missing source and a missing target are both tolerated: no exception, no new folder, but one
// log line for each attempt.
TEST_F(FileActionTest, CopyWithAMissingFolderCopiesNothingCreatesNothingAndIsLogged) {
    Copy({"missing\\", "dst\\", All, "", false, false});
    Copy({"src\\", "nowhere\\", All, "", false, false});
    EXPECT_EQ(FilesIn("dst"), Names{});
    EXPECT_FALSE(Dir.Exists("nowhere"));
    EXPECT_EQ(Log(), CopyLine("missing\\", "dst\\") + CopyLine("src\\", "nowhere\\"));
}

class DeleteActionTest : public FileActionTest, public testing::WithParamInterface<FileSetCase> {};

TEST_P(DeleteActionTest, DeletesTheChosenFilesWithoutALogLine) {
    Delete(FileSetStep(GetParam()));
    EXPECT_EQ(FilesIn("src"), GetParam().Expected);
    EXPECT_TRUE(Dir.Exists("src/sub/inner.pas"));
    EXPECT_FALSE(Dir.Exists("recompile.log"));
}

// When deleting, the flags add files to the chosen set, the reverse of copying. In
// "BackupFlagAlone" the empty mask selects nothing, but the flag still removes d.bak, e.~pas and
// h.cfg, leaving five files. For AllExcept the masks name what stays.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DeleteActionTest,
    testing::Values(
        FileSetCase{"All", All, "", false, false, {}},
        FileSetCase{"Selected",
                    Selected,
                    "*.pas *.dcu",
                    false,
                    false,
                    {"d.bak", "e.~pas", "f.hpp", "g.obj", "h.cfg"}},
        FileSetCase{"SelectedWithoutFilesDeletesNothing", Selected, "", false, false, SourceFiles},
        FileSetCase{"AllExceptKeepsTheMasks", AllExcept, "*.pas", false, false, {"a.pas", "b.PAS"}},
        // The flags delete what AllExcept kept: they are not limited by its masks.
        FileSetCase{"AllExceptThenBackupFlagDeletesTheKeptSettings",
                    AllExcept,
                    "*.cfg *.dsk",
                    true,
                    false,
                    {}},
        FileSetCase{"HeaderAndObjectFlagAlone",
                    Selected,
                    "",
                    false,
                    true,
                    {"a.pas", "b.PAS", "c.dcu", "d.bak", "e.~pas", "h.cfg"}},
        FileSetCase{"BackupFlagAlone",
                    Selected,
                    "",
                    true,
                    false,
                    {"a.pas", "b.PAS", "c.dcu", "f.hpp", "g.obj"}}),
    CaseName);

TEST_F(FileActionTest, DeleteInAMissingFolderDoesNothing) {
    // The backup flag is set so that its extra deletion also meets the missing folder.
    EXPECT_NO_THROW(Delete({"missing\\", "", All, "", true, false}));
    EXPECT_FALSE(Dir.Exists("missing"));
}

} // namespace
