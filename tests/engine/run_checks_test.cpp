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

// A path the run hands to Windows: the folder a compiler runs in, or the
// compiler's own path.
struct LengthCase {
    const char* Name;
    bool Compiler;
    std::string Path;
    std::size_t Length; // in characters as Windows counts them; 0: within the limit
};

class PathLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(PathLengthTest, APathOverTheLimitIsNamedWithItsLength) {
    const LengthCase& c = GetParam();
    const auto check = c.Compiler ? CheckCompilerPath : CheckCompilerFolder;
    if (c.Length == 0) {
        EXPECT_NO_THROW(check(c.Path));
        return;
    }
    const std::string expected =
        c.Compiler ? "The compiler " + DisplayPath(c.Path) + " is " + std::to_string(c.Length) +
                         " characters long, over the 259 characters that Windows allows the path "
                         "of a program it starts: install the IDE in a shorter folder."
                   : "The folder " + DisplayPath(c.Path) + " is " + std::to_string(c.Length) +
                         " characters long, over the 258 characters that Windows allows the "
                         "folder a compiler runs in: move the library to a shorter folder.";
    try {
        check(c.Path);
        FAIL() << "accepted";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), expected);
    }
}

const std::string Bin = "\\IDE\\Bin\\dcc32.exe"; // 18 characters

// Windows counts UTF-16 units: a Greek letter is one, an emoji two, however
// many bytes their UTF-8 takes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathLengthTest,
    testing::Values(
        LengthCase{"FolderAtTheLimit", false, "C:\\" + Repeated("a", 255), 0},
        LengthCase{"FolderOneOver", false, "C:\\" + Repeated("a", 256), 259},
        LengthCase{"GreekFolderAtTheLimit", false, "C:\\" + Repeated("\u03a9", 255), 0},
        LengthCase{"EmojiFolderAtTheLimit", false, "C:\\" + Repeated("\U0001F600", 127) + "a", 0},
        LengthCase{"EmojiFolderOver", false, "C:\\" + Repeated("\U0001F600", 128), 259},
        LengthCase{"CompilerAtTheLimit", true, "C:\\" + Repeated("a", 238) + Bin, 0},
        LengthCase{"CompilerAt260", true, "C:\\" + Repeated("a", 239) + Bin, 260},
        LengthCase{"GreekCompilerAt260", true, "C:\\" + Repeated("\u03a9", 239) + Bin, 260},
        LengthCase{"EmojiCompilerOver", true, "C:\\" + Repeated("\U0001F4E6", 120) + Bin, 261}),
    [](const testing::TestParamInfo<LengthCase>& info) { return info.param.Name; });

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
