#include "tests/support/temp_folder.h"
#include "util/errors.h"
#include "util/fs_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Devices, each in the form of one build; in the other build it names nothing.
const char* const Devices[] = {"NUL", "/dev/zero"};

std::string ErrorOf(void (*action)(const std::string&), const std::string& path) {
    try {
        action(path);
    } catch (const EFileError& error) {
        return error.what();
    }
    return "no error";
}

void Read(const std::string& path) {
    ReadRegularFileBytes(path);
}

TEST(FsChecksTest, OnlyARegularFileIsOne) {
    TempFolder temp;
    temp.Write("file.txt", "bytes");
    temp.MakeFolder("folder");
    EXPECT_TRUE(IsRegularFile(temp / "file.txt"));
    for (const char* name : {"folder", "missing.txt"})
        EXPECT_FALSE(IsRegularFile(temp / name)) << name;
    for (const char* device : Devices)
        EXPECT_FALSE(IsRegularFile(device)) << device;
}

TEST(FsChecksTest, ReadingADeviceIsAnErrorNamingIt) {
    TempFolder temp;
    temp.Write("file.txt", "bytes");
    EXPECT_EQ(ReadRegularFileBytes(temp / "file.txt"), "bytes");
    EXPECT_NE(ErrorOf(Read, temp / "missing.txt").find("missing.txt"), std::string::npos);
    int devicesFound = 0;
    for (const std::string device : Devices) {
        const std::string error = ErrorOf(Read, device);
        if (error == "Cannot read file \"" + device + "\". It is not a regular file")
            ++devicesFound;
        else
            EXPECT_TRUE(error.starts_with("Cannot open file")) << error;
    }
    EXPECT_EQ(devicesFound, 1);
}

TEST(FsChecksTest, AFolderThatCannotBeListedIsAnErrorNamingIt) {
    TempFolder temp;
    temp.Write("file.txt", "bytes");
    temp.MakeFolder("folder");
    CheckFolderListable(temp / "folder");
    CheckFolderListable(temp.WorkDir());
    for (const char* name : {"missing", "file.txt"}) {
        const std::string error = ErrorOf(CheckFolderListable, temp / name);
        EXPECT_TRUE(error.starts_with("Cannot list folder \"")) << error;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

} // namespace
