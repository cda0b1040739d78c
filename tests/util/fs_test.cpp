/*
 * Checks the basic file and folder calls against a real temporary folder: mask matching,
 * whole-file reads and writes, replacing, renaming, listing, and telling files and folders apart
 * by state or identity. Most tests build their files with the calls themselves and read the result
 * back; std::filesystem steps in where a test needs permissions, times or links. Reads and writes
 * report failure by throwing EFileError, while RemoveFile and LinkFile return false.
 */
#include "tests/support/file_attributes.h"
#include "tests/support/temp_folder.h"
#include "util/errors.h"
#include "util/fs.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Sorts the names so that the expected lists do not depend on listing order, and marks a folder
// with a trailing backslash so that one call checks names and kinds together.
std::vector<std::string> Names(const std::vector<FolderEntry>& entries) {
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries)
        names.push_back(entry.Name + (entry.IsFolder ? "\\" : ""));
    std::ranges::sort(names);
    return names;
}

struct MaskCase {
    const char* Name;
    const char* Mask;
    bool Matches;
};

class MatchesMaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(MatchesMaskTest, FollowsWindowsWildcards) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Matches) << c.Name << " / " << c.Mask;
}

// Cases that a plain pattern match would get wrong: *.* and readme.* also take names without a
// dot, as Windows does, yet *.pas does not take "pas". A question mark stands for one character
// that must be there, so a?c refuses "ac", and an empty mask matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchesMaskTest,
    testing::Values(MaskCase{"unit.bak", "*.bak", true}, MaskCase{"UNIT.BAK", "*.bak", true},
                    MaskCase{"unit.bak2", "*.bak", false}, MaskCase{"unit.~pas", "*.~*", true},
                    MaskCase{"unit.pas", "*.~*", false}, MaskCase{"noext", "*.*", true},
                    MaskCase{"a.b.c", "*.*", true}, MaskCase{"readme", "readme.*", true},
                    MaskCase{"readme.txt", "README.*", true}, MaskCase{"abc", "a?c", true},
                    MaskCase{"ac", "a?c", false}, MaskCase{"pvxTee.dcp", "pvx*.dcp", true},
                    MaskCase{"aXbXc", "a*b*c", true}, MaskCase{"aXbX", "a*b*c", false},
                    MaskCase{"anything", "", false}, MaskCase{"noext", "*", true},
                    MaskCase{"UNIT.PAS", "*.pas", true}, MaskCase{"pas", "*.pas", false}));

TEST(FileBytesTest, WriteEmptiesAndAppendAdds) {
    TempFolder temp;
    const std::string file = temp / "data.bin";
    // The explicit length of 10 keeps the zero byte and what follows it; without it the string
    // would end after "first". The content is also longer than "second", so a write that did not
    // empty the file would leave a tail.
    WriteFileBytes(file, std::string("first\0line", 10));
    WriteFileBytes(file, "second");
    AppendFileBytes(file, "+more");
    // Appending to a missing file creates it.
    AppendFileBytes(temp / "new.txt", "created");
    EXPECT_EQ(ReadFileBytes(file), "second+more");
    EXPECT_EQ(ReadFileBytes(temp / "new.txt"), "created");
}

TEST(FileBytesTest, ErrorsNameTheFile) {
    TempFolder temp;
    const std::string missing = temp / "missing.txt";
    try {
        ReadFileBytes(missing);
        FAIL() << "no error";
    } catch (const EFileError& error) {
        // The message holds the path in its display form, which can differ from the path passed
        // in, so the search uses DisplayPath as well.
        EXPECT_NE(error.Message().find(DisplayPath(missing)), std::string::npos) << error.Message();
    }
    // A write creates a missing file but not a missing folder.
    EXPECT_THROW(WriteFileBytes(temp / "no-folder\\x.txt", "x"), EFileError);
}

TEST(FileBytesTest, ReadsAFolderAsAnErrorAndALargeFileWhole) {
    TempFolder temp;
    CreateFolder(temp / "sub.tbc");
    EXPECT_THROW(ReadFileBytes(temp / "sub.tbc"), EFileError);
    std::string large(300000, 'x');
    // A zero byte in the middle shows that the length comes from the file and not from the
    // content.
    large[123456] = '\0';
    WriteFileBytes(temp / "large.bin", large);
    EXPECT_EQ(ReadFileBytes(temp / "large.bin"), large);
}

TEST(FileBytesTest, ReadOnlyFileIsNeitherWrittenNorRemoved) {
    TempFolder temp;
    const std::string file = temp / "locked.txt";
    WriteFileBytes(file, "kept");
    SetReadOnly(file, true);
    EXPECT_THROW(WriteFileBytes(file, "lost"), EFileError);
    EXPECT_THROW(AppendFileBytes(file, "lost"), EFileError);
    EXPECT_FALSE(RemoveFile(file));
    EXPECT_EQ(ReadFileBytes(file), "kept");
    // The same call succeeds once the attribute is cleared, so it was the attribute that made it
    // fail.
    SetReadOnly(file, false);
    EXPECT_TRUE(RemoveFile(file));
    EXPECT_FALSE(FileExists(file));
}

TEST(FileBytesTest, ReplaceLeavesAnotherNameOfTheOldFileItsBytes) {
    TempFolder temp;
    const std::string file = temp / "FMXpvxd18.bpl";
    const std::string secondName = temp / "backup";
    WriteFileBytes(file, "old");
    // Both names now stand for one file. Writing into that file would change the backup too, so
    // ReplaceFileBytes has to put a new file under the name and leave the old one to the other
    // name.
    ASSERT_TRUE(LinkFile(file, secondName));
    EXPECT_FALSE(LinkFile(file, secondName)); // the name is taken

    ReplaceFileBytes(file, "new");
    ReplaceFileBytes(temp / "fresh.bpl", "created");

    EXPECT_EQ(ReadFileBytes(file), "new");
    EXPECT_EQ(ReadFileBytes(secondName), "old");
    EXPECT_EQ(ReadFileBytes(temp / "fresh.bpl"), "created");
    SetReadOnly(file, true);
    // On POSIX, swapping a name needs write access to the folder and not to the file, so the
    // refusal of a read-only target takes a check of its own.
    EXPECT_THROW(ReplaceFileBytes(file, "lost"), EFileError);
    EXPECT_EQ(ReadFileBytes(file), "new");
    SetReadOnly(file, false);
}

TEST(FileBytesTest, ReplaceSwapsTheWholeFileAndLeavesNoTemporary) {
    namespace fs = std::filesystem;
    TempFolder temp;
    const std::string file = temp / "pvx.inc";
    const fs::path sameFile = fs::path(temp.Path()) / "pvx.inc";
    WriteFileBytes(file, "old and longer");
    fs::permissions(sameFile,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The permissions are read back rather than assumed, since a platform may not keep every bit
    // that was set. The replacement is a new file and has to take them over from the old one.
    const fs::perms permissions = fs::status(sameFile).permissions();
    ReplaceFileBytes(file, "new");
    ReplaceFileBytes(temp / "fresh.inc", "created");
    EXPECT_EQ(ReadFileBytes(file), "new");
    EXPECT_EQ(fs::status(sameFile).permissions(), permissions);
    EXPECT_EQ(ReadFileBytes(temp / "fresh.inc"), "created");

    SetReadOnly(file, true);
    EXPECT_THROW(ReplaceFileBytes(file, "lost"), EFileError);
    EXPECT_EQ(ReadFileBytes(file), "new");
    // Just pvx.inc and fresh.inc remain: a temporary left by the two replacements or by the
    // refused one would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 2);
}

// A backup is the old file moved aside: never over another file, and a
// link moves as the link it is.
TEST(RenameFileTest, MovesTheNameItselfAndReplacesOnlyWhenAsked) {
    namespace fs = std::filesystem;
    TempFolder temp;
    const std::string file = temp / "FMXpvxd18.bpl";
    WriteFileBytes(file, "old");
    WriteFileBytes(temp / ".1-0.vrbak", "another backup");
    EXPECT_THROW(RenameFile(file, temp / ".1-0.vrbak", TRenameMode::NoReplace), EFileError);
    EXPECT_EQ(ReadFileBytes(file), "old");
    EXPECT_EQ(ReadFileBytes(temp / ".1-0.vrbak"), "another backup");

    SetReadOnly(file, true);
    // A read-only file can still be renamed, as only its name changes. The attribute travels with
    // it, which is why CheckNotReadOnly throws after the file is moved back over the new one.
    RenameFile(file, temp / ".1-1.vrbak", TRenameMode::NoReplace);
    EXPECT_FALSE(FileExists(file));
    WriteFileBytes(file, "new");
    RenameFile(temp / ".1-1.vrbak", file, TRenameMode::Replace);
    EXPECT_EQ(ReadFileBytes(file), "old");
    EXPECT_THROW(CheckNotReadOnly(file), EFileError);
    SetReadOnly(file, false);

    std::error_code error;
    // The link's target is a bare name, resolved in the link's own folder, so it still leads to
    // the file after the link is renamed there.
    fs::create_symlink("FMXpvxd18.bpl", fs::path(temp.Path()) / "link.bpl", error);
    if (error)
        return; // no symbolic links here
    RenameFile(temp / "link.bpl", temp / ".1-2.vrbak", TRenameMode::NoReplace);
    EXPECT_TRUE(fs::is_symlink(fs::path(temp.Path()) / ".1-2.vrbak"));
    // A rename that followed the link would have moved this file away.
    EXPECT_EQ(ReadFileBytes(file), "old");
}

TEST(FolderTest, FilesAndFoldersAreTold) {
    TempFolder temp;
    CreateFolder(temp / "sub");
    EXPECT_THROW(CreateFolder(temp / "sub"), EFileError);
    // Only the last level is created: "a" does not exist, so "a\b" is an error.
    EXPECT_THROW(CreateFolder(temp / "a\\b"), EFileError);
    WriteFileBytes(temp / "sub\\f.txt", "x");
    EXPECT_FALSE(FileExists(temp / "sub"));
    EXPECT_TRUE(FileExists(temp / "sub\\f.txt"));
    // A folder and a missing file give the same answer, false, with no exception.
    EXPECT_FALSE(RemoveFile(temp / "sub"));
    EXPECT_FALSE(RemoveFile(temp / "none.txt"));
}

TEST(FolderTest, CurrentFolderChangesAndBadFolderRaises) {
    TempFolder temp;
    const std::string before = GetCurrentFolder();
    SetCurrentFolder(temp.Path());
    WriteFileBytes("here.txt", "x");
    // The current folder belongs to the whole process, so it is put back before the temporary
    // folder goes and other tests run.
    SetCurrentFolder(before);
    EXPECT_TRUE(FileExists(temp / "here.txt"));
    EXPECT_THROW(SetCurrentFolder(temp / "missing"), EFileError);
    // A failed change leaves the current folder as it was.
    EXPECT_EQ(GetCurrentFolder(), before);
}

// Names in any script, and paths past the classic limit of 260 characters,
// work in every file call: the Windows build goes through the wide calls,
// with the long-path prefix where a path needs it.
TEST(FolderTest, AnyLetterAndAnyLengthWork) {
    TempFolder temp;
    const std::string folder = temp / "J\u00fcrgen Caf\u00e9";
    const std::string nested =
        "\u03a9\u03bc\u03ad\u03b3\u03b1 \u6587\u5b57 \U0001F600 long-folder-name";
    CreateFolder(folder);
    std::string deep = folder;
    // CreateFolder makes one level at a time, so each is created before the next is added. The
    // size counts UTF-8 bytes: a level adds 40 bytes but 29 UTF-16 units, so 400 bytes still come
    // to about 290 units, past the limit of 260.
    while (deep.size() < 400) {
        deep += "\\" + nested;
        CreateFolder(deep);
    }
    const std::string name = "pvx \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac.bpl";
    const std::string file = deep + "\\" + name;
    WriteFileBytes(file, "old");
    AppendFileBytes(file, "+");
    EXPECT_EQ(ReadFileBytes(file), "old+");
    ReplaceFileBytes(file, "new");
    EXPECT_EQ(ReadFileBytes(file), "new");
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(ReadFileState(file).Exists);
    EXPECT_TRUE(ReadFolderIdentity(deep).has_value());
    EXPECT_TRUE(LinkFile(file, deep + "\\link.bpl"));
    EXPECT_EQ(Names(ListFolder(deep, "*.bpl")), (std::vector<std::string>{"link.bpl", name}));
    EXPECT_EQ(Names(ListFolder(folder, "*")), std::vector<std::string>{nested + "\\"});
    EXPECT_TRUE(RemoveFile(file));
    EXPECT_FALSE(FileExists(file));
}

TEST(FolderTest, IdentityTellsOneFolderByAnyPathFromAnother) {
    TempFolder temp;
    CreateFolder(temp / "a");
    CreateFolder(temp / "b");
    const std::optional<FolderIdentity> a = ReadFolderIdentity(temp / "a");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(ReadFolderIdentity(temp / "b\\..\\a"), a);
    EXPECT_EQ(ReadFolderIdentity(temp / "a\\."), a);
    EXPECT_NE(ReadFolderIdentity(temp / "b"), a);
    // A missing folder has no identity. Two empty optionals compare equal, so code that compares
    // identities must first make sure there is one.
    EXPECT_EQ(ReadFolderIdentity(temp / "missing"), std::nullopt);
}

TEST(FileStateTest, TellsAnyNewVersionOfAFileFromTheOld) {
    TempFolder temp;
    const std::string path = temp / "t.bpl";
    EXPECT_FALSE(ReadFileState(path).Exists);
    EXPECT_FALSE(ReadFileState(temp.Path()).Exists); // a folder is no file
    WriteFileBytes(path, "abc");
    const FileState first = ReadFileState(path);
    EXPECT_TRUE(first.Exists);
    EXPECT_EQ(first.Size, 3u);
    EXPECT_EQ(ReadFileState(path), first);

    // Another file of the same size whose time was put back to the old one,
    // as a copy that keeps times does: its identity tells it apart.
    const std::filesystem::path native = NativePath(path);
    const auto oldTime = std::filesystem::last_write_time(native);
    ReplaceFileBytes(path, "xyz");
    std::filesystem::last_write_time(native, oldTime);
    EXPECT_NE(ReadFileState(path), first);

    // The same file written again, same size, with a time from the past.
    const FileState second = ReadFileState(path);
    WriteFileBytes(path, "zyx");
    // The time goes back an hour: a state has to count any difference in time as a change, not
    // just a later time.
    std::filesystem::last_write_time(native, oldTime - std::chrono::hours(1));
    EXPECT_NE(ReadFileState(path), second);
}

TEST(ListFolderTest, SkipsHiddenAndAppliesMask) {
    TempFolder temp;
    WriteFileBytes(temp / "a.pas", "");
    WriteFileBytes(temp / "b.PAS", "");
    WriteFileBytes(temp / "c.dcu", "");
    CreateFolder(temp / "sub.pas");
    CreateHiddenFile(temp.Path(), "hidden.pas");
    EXPECT_EQ(Names(ListFolder(temp.Path(), "*.pas")),
              (std::vector<std::string>{"a.pas", "b.PAS", "sub.pas\\"}));
    // The four are a.pas, b.PAS, c.dcu and the folder sub.pas; the hidden file is left out under
    // this mask too. A trailing delimiter on the folder does no harm.
    EXPECT_EQ(Names(ListFolder(temp.Path() + "\\", "*.*")).size(), 4u);
    // A missing folder gives an empty list and no error, so the result alone does not tell it from
    // an empty folder.
    EXPECT_TRUE(ListFolder(temp / "missing", "*.*").empty());
}

} // namespace
