/*
 * Compares the command line built for a package compile, and the compiler path chosen for each
 * platform, with literal strings. Both tests start from the same base request; each row of the
 * table then overrides the debug flag, the three library folders and the chart name. The whole
 * line is compared, so a switch that moves, disappears or gains a blank fails.
 */
#include "engine/compile_action.h"
#include "util/errors.h"

#include <gtest/gtest.h>

namespace {

// TargetPlatform is left at its default, for which the expected compiler is dcc32.exe. RootDir has
// no closing backslash, while WorkDir has one.
RecompileRequest BaseRequest() {
    RecompileRequest request;
    request.WorkDir = "C:\\Vantrel\\";
    request.SysProps.RootDir = "C:\\IDE";
    request.TeeName = "TeeChart9";
    request.DebugInfo = true;
    return request;
}

// The package appears without its folder, although the test passes "LibD18\FMXpvxd18.dpk".
constexpr const char* Compiler = "\"C:\\IDE\\Bin\\dcc32.exe\" FMXpvxd18.dpk -B -M -Z";

struct CommandCase {
    const char* Name;
    bool DebugInfo;
    const char* TeePath;
    const char* TabrixPath;
    const char* MacroletPath;
    const char* TeeName;
    const char* Expected; // after the first line and the compiler call
};

class CompilerCommandLineTest : public testing::TestWithParam<CommandCase> {};

TEST_P(CompilerCommandLineTest, HasThePiecesInOrder) {
    const CommandCase& c = GetParam();
    RecompileRequest request = BaseRequest();
    request.DebugInfo = c.DebugInfo;
    request.TeePath = c.TeePath;
    request.TabrixPath = c.TabrixPath;
    request.MacroletPath = c.MacroletPath;
    request.TeeName = c.TeeName;
    EXPECT_EQ(CompilerCommandLine(request, "LibD18\\FMXpvxd18.dpk"),
              std::string(Compiler) + c.Expected);
}

// With all three folders empty, -U, -I and -R are left out. Once one is set, each switch keeps all
// three places, so only the last folder gives ";;C:\Ml". "-$D-" appears when debug info is off,
// and -D stays even with an empty name.
INSTANTIATE_TEST_SUITE_P(
    DebugInfoAndPaths, CompilerCommandLineTest,
    testing::Values(
        CommandCase{"DebugNoPaths", true, "", "", "", "",
                    " -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -D"},
        CommandCase{"NoDebugNoPaths", false, "", "", "", "TeeChartStd",
                    " -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd"},
        CommandCase{"AllPaths", true, "C:\\Tee", "C:\\Tb", "C:\\Ml", "TeeChart9",
                    " -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee"
                    " -U\"C:\\Tee;C:\\Tb;C:\\Ml\" -I\"C:\\Tee;C:\\Tb;C:\\Ml\""
                    " -R\"C:\\Tee;C:\\Tb;C:\\Ml\" -DTeeChart9"},
        CommandCase{"OnlyMacrolet", false, "", "", "C:\\Ml", "",
                    " -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee"
                    " -U\";;C:\\Ml\" -I\";;C:\\Ml\" -R\";;C:\\Ml\" -D"},
        CommandCase{"OnlyTeeWithSpaces", true, "C:\\Program Files\\Tee", "", "", "TeeChart9",
                    " -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee"
                    " -U\"C:\\Program Files\\Tee;;\" -I\"C:\\Program Files\\Tee;;\""
                    " -R\"C:\\Program Files\\Tee;;\" -DTeeChart9"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.Name; });

TEST(CompileCommand, ChoosesTheCompilerOfThePlatform) {
    RecompileRequest request = BaseRequest();
    const char* const compilers[] = {"C:\\IDE\\Bin\\dcc32.exe", "C:\\IDE\\Bin\\dcc64.exe",
                                     "C:\\IDE\\Bin\\dccosx.exe"};
    // The array follows the enumerators' numeric order, so reordering Platform breaks this test.
    for (int platform = 0; platform < 3; ++platform) {
        request.TargetPlatform = static_cast<Platform>(platform);
        EXPECT_EQ(CompilerPath(request), compilers[platform]);
    }
    // A number past the three known platforms must raise an error instead of yielding a path.
    request.TargetPlatform = static_cast<Platform>(3);
    EXPECT_THROW(CompilerPath(request), Exception);
}

} // namespace
