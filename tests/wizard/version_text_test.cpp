// The version text and the program's folder.

#include "util/filesets.h"
#include "util/fs.h"
#include "wizard/version_text.h"
#include "wizard/work_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Stores the lowest byte first, as the resource does: 0x00010000 becomes the bytes 00 00 01 00.
void PutWord(std::string& block, std::size_t offset, std::uint32_t word) {
    for (int i = 0; i < 4; ++i)
        block[offset + i] = static_cast<char>(word >> (8 * i) & 0xFF);
}

// The start of a VS_VERSIONINFO block with the given file version.
std::string VersionBlock(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                         std::uint16_t build, std::uint32_t signature = 0xFEEF04BD) {
    // The 92 bytes are 40 for the header and key and 52 for the fixed file information. The key
    // starts after three 16-bit fields, at 6; its 15 characters and their terminator end at 38,
    // and two bytes of padding lead to 40.
    std::string block(92, '\0');
    const std::u16string key = u"VS_VERSION_INFO";
    // Each character takes two bytes; the high one stays zero from the fill.
    for (std::size_t i = 0; i < key.size(); ++i)
        block[6 + 2 * i] = static_cast<char>(key[i]);
    PutWord(block, 40, signature);
    PutWord(block, 44, 0x00010000);
    PutWord(block, 48, std::uint32_t(major) << 16 | minor);
    PutWord(block, 52, std::uint32_t(release) << 16 | build);
    return block;
}

struct VersionCase {
    std::string Block;
    const char* Expected;
};

class VersionTextTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTextTest, TakesMajorMinorAndReleaseOfTheFileVersion) {
    EXPECT_EQ(VersionTextFromResource(GetParam().Block), GetParam().Expected);
}

// The word with release and build takes bytes 52 to 55, so a block of 56 bytes is just long enough
// and one of 55 gives an empty text, as does a wrong signature. The values near 65535 show that
// the halves are read as unsigned.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionTextTest,
    ::testing::Values(VersionCase{VersionBlock(2, 1, 6, 0), "2.1.6"},
                      VersionCase{VersionBlock(3, 0, 0, 7), "3.0.0"},
                      VersionCase{VersionBlock(65535, 65534, 65533, 1), "65535.65534.65533"},
                      VersionCase{VersionBlock(2, 1, 6, 0).substr(0, 56), "2.1.6"},
                      VersionCase{VersionBlock(2, 1, 6, 0).substr(0, 55), ""},
                      VersionCase{VersionBlock(2, 1, 6, 0, 0), ""}, VersionCase{"", ""}));

// The Windows test program carries a version resource of 3.0.0.7; the native
// one shows the build's version without its build number.
TEST(GetVersionTextTest, ReadsTheProgramsVersion) {
    EXPECT_EQ(GetVersionText(), VR_TEST_VERSION_TEXT);
}

TEST(WorkDirTest, IsTheFolderOfTheRunningProgram) {
    const std::string workDir = WorkDir();
    // Must hold before the last check, which appends the program's name without a separator.
    ASSERT_TRUE(workDir.ends_with('\\')) << workDir;
    EXPECT_TRUE(IsDirectory(workDir)) << workDir;
    EXPECT_TRUE(FileExists(workDir + VR_TEST_PROGRAM)) << workDir;
}

} // namespace
