/*
 * Checks the guards that run before a file is read or a folder is listed: what kind of thing a
 * path names, whether a file fits a size bound, and whether a folder can be listed. Failures
 * arrive as EFileError, whose text the tests compare because it has to name the path and the
 * reason.
 */
#include "tests/support/temp_folder.h"
#include "util/errors.h"
#include "util/fs.h"
#include "util/fs_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns the outcome of an action into text: the message of an EFileError, or "no error" when it
// returns. An exception of another type passes through and fails the test.
std::string ErrorOf(void (*action)(const std::string&), const std::string& path) {
    try {
        action(path);
    } catch (const EFileError& error) {
        return error.what();
    }
    return "no error";
}

// Gives ReadRegularFileBytes the shape ErrorOf accepts: one parameter and no result, without the
// optional bound.
void Read(const std::string& path) {
    ReadRegularFileBytes(path);
}

TEST(FsChecksTest, TellsRegularFilesFromOtherKindsAndNothing) {
    TempFolder temp;
    temp.Write("file.txt", "bytes");
    temp.MakeFolder("folder");
    EXPECT_EQ(FileKindOf(temp / "file.txt"), TFileKind::Regular);
    EXPECT_EQ(FileKindOf(temp / "folder"), TFileKind::Other);
    EXPECT_EQ(FileKindOf(temp / "missing.txt"), TFileKind::None);
}

TEST(FsChecksTest, ReadingAnythingButARegularFileIsAnErrorNamingIt) {
    TempFolder temp;
    temp.Write("file.txt", "bytes");
    temp.MakeFolder("folder");
    EXPECT_EQ(ReadRegularFileBytes(temp / "file.txt"), "bytes");
    EXPECT_NE(ErrorOf(Read, temp / "missing.txt").find("missing.txt"), std::string::npos);
    EXPECT_EQ(ErrorOf(Read, temp / "folder"), "Cannot read file \"" + DisplayPath(temp / "folder") +
                                                  "\". It is not a regular file");
    // Each device names one in one build; in the other it may name nothing.
    int devicesFound = 0;
    // /dev/zero never comes to an end, so its kind has to be settled before reading starts; a
    // check after the read would hang here.
    for (const std::string device : {"NUL", "/dev/zero"}) {
        if (FileKindOf(device) == TFileKind::None)
            continue;
        ++devicesFound;
        EXPECT_EQ(FileKindOf(device), TFileKind::Other);
        EXPECT_EQ(ErrorOf(Read, device),
                  "Cannot read file \"" + device + "\". It is not a regular file");
    }
    // Without this the test would pass even if both names were skipped.
    EXPECT_GE(devicesFound, 1);
}

TEST(FsChecksTest, AFileLargerThanTheBoundIsNotRead) {
    TempFolder temp;
    temp.Write("file.txt", "bytes");
    // The bound is inclusive: the five bytes pass with a bound of 5 and are refused with 4.
    EXPECT_EQ(ReadRegularFileBytes(temp / "file.txt", 5), "bytes");
    try {
        ReadRegularFileBytes(temp / "file.txt", 4);
        FAIL() << "read";
    } catch (const EFileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot read file \"" +
                                                 DisplayPath(temp / "file.txt") +
                                                 "\". It is larger than 4 bytes");
    }
}

TEST(FsChecksTest, AFolderThatCannotBeListedIsAnErrorNamingIt) {
    TempFolder temp;
    temp.Write("file.txt", "bytes");
    temp.MakeFolder("folder");
    // Success has no result to compare; an exception from either call fails the test.
    CheckFolderListable(temp / "folder");
    CheckFolderListable(temp.WorkDir());
    for (const char* name : {"missing", "file.txt"}) {
        const std::string error = ErrorOf(CheckFolderListable, temp / name);
        EXPECT_TRUE(error.starts_with("Cannot list folder \"")) << error;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

} // namespace
