// The checks before a run that need no installation: what the folders and
// settings may hold.

#include "engine/run_checks.h"
#include "util/errors.h"
#include "util/fs.h"

#include <gtest/gtest.h>

namespace {

std::string Repeated(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

struct FolderCase {
    const char* Name;
    std::string Folder;
    std::size_t Length; // in characters as Windows counts them; 0: within the limit
};

class CompilerFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(CompilerFolderTest, AFolderOverTheLimitIsNamedWithItsLength) {
    const FolderCase& c = GetParam();
    if (c.Length == 0) {
        EXPECT_NO_THROW(CheckCompilerFolder(c.Folder));
        return;
    }
    try {
        CheckCompilerFolder(c.Folder);
        FAIL() << "accepted";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "The folder " + DisplayPath(c.Folder) + " is " +
                                       std::to_string(c.Length) +
                                       " characters long, over the 258 characters that Windows "
                                       "allows the folder a compiler runs in: move the library "
                                       "to a shorter folder.");
    }
}

// Windows counts UTF-16 units: a Greek letter is one, an emoji two, however
// many bytes their UTF-8 takes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompilerFolderTest,
    testing::Values(FolderCase{"AtTheLimit", "C:\\" + Repeated("a", 255), 0},
                    FolderCase{"OneOver", "C:\\" + Repeated("a", 256), 259},
                    FolderCase{"GreekAtTheLimit", "C:\\" + Repeated("\u03a9", 255), 0},
                    FolderCase{"EmojiAtTheLimit", "C:\\" + Repeated("\U0001F600", 127) + "a", 0},
                    FolderCase{"EmojiOver", "C:\\" + Repeated("\U0001F600", 128), 259}),
    [](const testing::TestParamInfo<FolderCase>& info) { return info.param.Name; });

RecompileRequest RequestIn(const std::string& workDir) {
    RecompileRequest request;
    request.WorkDir = workDir;
    request.SysProps.RootDir = "C:\\IDE";
    request.TeeName = "TeeChart9";
    return request;
}

// The IDE's library path separates its entries by ';' and quotes none.
TEST(CommandLineSettingsTest, ALibraryFolderWithASemicolonIsRefused) {
    try {
        CheckCommandLineSettings(RequestIn("C:\\Libs;Old\\Vantrel\\"));
        FAIL() << "accepted";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(),
                  "The library folder (WorkDir) holds a semicolon, which separates the entries "
                  "of the IDE's library path: " +
                      DisplayPath("C:\\Libs;Old\\Vantrel\\") +
                      ". Move the library to a folder without one.");
    }
    EXPECT_NO_THROW(CheckCommandLineSettings(
        RequestIn("C:\\J\u00fcrgen Caf\u00e9\\\u03a9\u03bc\u03ad\u03b3\u03b1\\")));
}

} // namespace
