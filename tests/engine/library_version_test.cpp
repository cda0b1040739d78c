/*
 * Checks that ReadLibraryVersion takes the version from the first line of a file, without its
 * apostrophes, and gives a fixed text when there is nothing to read.
 */
#include "engine/library_switches.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char* Name;
    const char* FirstLines;
    const char* Version;
};

class ReadLibraryVersionTest : public testing::TestWithParam<VersionCase> {
  protected:
    TempFolder Dir;
};

TEST_P(ReadLibraryVersionTest, ReadsTheFirstLine) {
    Dir.Write("pvxVersion.inc", GetParam().FirstLines);
    EXPECT_EQ(ReadLibraryVersion(Dir.WorkDir() + "pvxVersion.inc"), GetParam().Version);
}

// The cut to twenty characters comes before the apostrophes go: the long case keeps one apostrophe
// and 19 digits, so 19 digits remain. An empty first line gives an empty version, but an empty
// file reads like a missing one.
INSTANTIATE_TEST_SUITE_P(
    VersionFiles, ReadLibraryVersionTest,
    testing::Values(VersionCase{"NumberBetweenApostrophes", "'5.3.1'\r\n'ignored'\r\n", "5.3.1"},
                    VersionCase{"OnlyTheFirstTwentyCharactersCount",
                                "'1234567890123456789012345'\r\n", "1234567890123456789"},
                    VersionCase{"ApostrophesRemovedEverywhere", "v'2'.'1\n", "v2.1"},
                    VersionCase{"LineEndingInCrAlone", "'7.0'\r'8.0'", "7.0"},
                    VersionCase{"NoLineEnd", "7.1 beta", "7.1 beta"},
                    VersionCase{"EmptyFirstLine", "\r\n'5.0'\r\n", ""},
                    VersionCase{"EmptyFile", "", "pvxVersion.inc not exists"}),
    [](const testing::TestParamInfo<VersionCase>& info) { return info.param.Name; });

TEST(ReadLibraryVersionMissingTest, MissingFileReadsAsNotExisting) {
    TempFolder dir;
    EXPECT_EQ(ReadLibraryVersion(dir.WorkDir() + "pvxVersion.inc"), "pvxVersion.inc not exists");
}

} // namespace
