// Native build: the IDE table read from a registry file as the README shows it.

#include "tests/support/temp_folder.h"
#include "util/fs.h"
#include "wizard/ide_catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(CatalogueStoreTest, TakesRootDirAndSharedDocumentsFromTheMachineFile) {
    TempFolder folder;
    ::setenv("VR_REGISTRY_DIR", folder.Path().c_str(), 1);
    // The file is named after its root key. Registry text doubles each backslash and the C++
    // literal doubles it again, so four here are one in the value.
    WriteFileBytes(
        folder / "HKEY_LOCAL_MACHINE.reg",
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero\\BDS\\20.0]\r\n"
        "\"RootDir\"=\"C:\\\\Program Files (x86)\\\\Embarcadero\\\\Studio\\\\20.0\\\\\"\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
        "Shell Folders]\r\n"
        "\"Common Documents\"=\"C:\\\\Users\\\\Public\\\\Documents\"\r\n");
    TSysCompilerTable table;
    // Called without a reader, so it reads the store itself; the variable must stay set until it
    // returns.
    FillSysCompilers(GetCommonDocsDir(), table);
    ::unsetenv("VR_REGISTRY_DIR");
    // Index 8 is BDS 20.0. Its root loses the trailing backslash that the file gives it.
    EXPECT_EQ(table[8][0].RootDir, "C:\\Program Files (x86)\\Embarcadero\\Studio\\20.0");
    EXPECT_EQ(table[8][0].BplDir, "C:\\Users\\Public\\Documents\\RAD Studio\\20.0\\BPL");
    // BDS 19.0 is not in the file, which leaves its root empty.
    EXPECT_EQ(table[7][0].RootDir, "");
    EXPECT_EQ(table[8][0].RootDirError, "");
}

TEST(CatalogueStoreTest, AMachineFileWithABadLineGivesItsErrorNamingFileAndLine) {
    TempFolder folder;
    ::setenv("VR_REGISTRY_DIR", folder.Path().c_str(), 1);
    // The fourth line lacks the quotes around name and text, which makes it unreadable.
    WriteFileBytes(folder / "HKEY_LOCAL_MACHINE.reg",
                   "Windows Registry Editor Version 5.00\r\n"
                   "\r\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero\\BDS\\11.0]\r\n"
                   "RootDir=C:\\XE4\r\n");
    TSysCompilerTable table;
    // Neither call throws on the bad file; the error is handed on in the table's entries.
    FillSysCompilers(GetCommonDocsDir(), table);
    ::unsetenv("VR_REGISTRY_DIR");
    EXPECT_EQ(table[0][0].RootDirError,
              folder.Path() + "/HKEY_LOCAL_MACHINE.reg, line 4: unexpected text");
    EXPECT_EQ(table[0][0].RootDir, "");
}

} // namespace
