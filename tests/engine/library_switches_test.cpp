/*
 * Checks how SwitchDefines turns the {$DEFINE ...} lines of an include file on and off by adding
 * or removing a leading "//". RequestFor turns a small set of choices into the request that
 * SwitchDefines reads. The table cases write a file, switch it and compare every byte, then switch
 * it again with the same request. The remaining tests cover the file itself: one that is missing,
 * one named with backslashes and one that cannot be written.
 */
#include "engine/library_switches.h"
#include "tests/support/temp_folder.h"
#include "util/errors.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Everything is off by default, so a case names only the choices it turns on. TeeName starts as ""
// and not null because RequestFor assigns it on to the request.
struct Choices {
    bool UseTee = false;
    const char* TeeName = "";
    bool UseTabrix = false;
    bool UseMacrolet = false;
};

RecompileRequest RequestFor(const Choices& choices, const std::string& workDir) {
    RecompileRequest request;
    request.WorkDir = workDir;
    request.UseTee = choices.UseTee;
    request.TeeName = choices.TeeName;
    request.UseTabrix = choices.UseTabrix;
    request.UseMacrolet = choices.UseMacrolet;
    return request;
}

struct SwitchCase {
    const char* Name;
    Choices Run;
    const char* Before;
    const char* After;
};

class SwitchDefinesTest : public testing::TestWithParam<SwitchCase> {
  protected:
    TempFolder Dir;
};

// The second call gets the output of the first, so a switch that added another "//" to a line
// already off, or another line end, would show here.
TEST_P(SwitchDefinesTest, SwitchesTheSymbolLinesAndAgainChangesNothing) {
    const SwitchCase& c = GetParam();
    const RecompileRequest request = RequestFor(c.Run, Dir.WorkDir());
    Dir.Write("pvx.inc", c.Before);
    SwitchDefines(Dir.WorkDir() + "pvx.inc", request);
    EXPECT_EQ(Dir.Read("pvx.inc"), c.After);
    SwitchDefines(Dir.WorkDir() + "pvx.inc", request);
    EXPECT_EQ(Dir.Read("pvx.inc"), c.After);
}

const Choices TeeChart9{.UseTee = true, .TeeName = "TeeChart9"};
// UseTee, UseTabrix and UseMacrolet are all false here, so this request turns lines off and none
// on.
const Choices NothingChosen{};

// INCLUDE_CHART follows UseTee, while of the TeeChart lines only the one named by TeeName is on:
// choosing TeeChart9 turns TeeChartStd off and leaves TeeChartStd9 off. That line must match to
// its end, trailing blanks aside, so with "// add-on" behind it even TeeChart9 goes off. The other
// symbols keep whatever follows them. A line counts only when it starts in the first column with
// the exact letter case and at most one "//". LF, CR and CR LF all end a line and are written back
// as CR LF, also after a last line that had none.
INSTANTIATE_TEST_SUITE_P(
    IncludeFiles, SwitchDefinesTest,
    testing::Values(
        SwitchCase{"TeeChart9ReplacesTeeChartStd", TeeChart9,
                   "{$DEFINE INCLUDE_CHART}\r\n{$DEFINE TeeChartStd}\r\n//{$DEFINE TeeChart9}\r\n"
                   "//{$DEFINE TeeChartStd9}\r\n",
                   "{$DEFINE INCLUDE_CHART}\r\n//{$DEFINE TeeChartStd}\r\n{$DEFINE TeeChart9}\r\n"
                   "//{$DEFINE TeeChartStd9}\r\n"},
        SwitchCase{"NotUseCommentsOutEveryChartLine", NothingChosen,
                   "{$DEFINE INCLUDE_CHART}\r\n{$DEFINE TeeChartStd}\r\n//{$DEFINE TeeChart9}\r\n",
                   "//{$DEFINE INCLUDE_CHART}\r\n//{$DEFINE TeeChartStd}\r\n"
                   "//{$DEFINE TeeChart9}\r\n"},
        SwitchCase{"NoSelectionSwitchesChartOnAndEveryTeeChartLineOff", Choices{.UseTee = true},
                   "//{$DEFINE INCLUDE_CHART}\r\n{$DEFINE TeeChartStd}\r\n{$DEFINE TeeChart9}\r\n",
                   "{$DEFINE INCLUDE_CHART}\r\n//{$DEFINE TeeChartStd}\r\n"
                   "//{$DEFINE TeeChart9}\r\n"},
        SwitchCase{"TrailingSpacesStillNameTheChosenLineAndAreKept", TeeChart9,
                   "//{$DEFINE TeeChart9}  \t\r\n", "{$DEFINE TeeChart9}  \t\r\n"},
        SwitchCase{"TrailingCommentAfterTeeChartLineIsNotTheChosenLine", TeeChart9,
                   "//{$DEFINE TeeChart9} // add-on\r\n{$DEFINE TeeChart9} // add-on\r\n",
                   "//{$DEFINE TeeChart9} // add-on\r\n//{$DEFINE TeeChart9} // add-on\r\n"},
        SwitchCase{"OtherSymbolsSwitchOnWholeWithTheirTrailingComment",
                   Choices{.UseTee = true, .UseTabrix = true, .UseMacrolet = true},
                   "//{$DEFINE INCLUDE_CHART} // chart\r\n//{$DEFINE TABRIX4} x\r\n"
                   "//{$DEFINE INCLUDE_MACROLET}\r\n",
                   "{$DEFINE INCLUDE_CHART} // chart\r\n{$DEFINE TABRIX4} x\r\n"
                   "{$DEFINE INCLUDE_MACROLET}\r\n"},
        SwitchCase{"TabrixAndMacroletOff", NothingChosen,
                   "{$DEFINE TABRIX4}\r\n{$DEFINE INCLUDE_MACROLET}\r\n//{$DEFINE TABRIX4}\r\n",
                   "//{$DEFINE TABRIX4}\r\n//{$DEFINE INCLUDE_MACROLET}\r\n"
                   "//{$DEFINE TABRIX4}\r\n"},
        SwitchCase{"IndentedAndFourSlashLinesAreNeverChanged",
                   Choices{.UseTee = true, .TeeName = "TeeChart9", .UseTabrix = true},
                   " {$DEFINE INCLUDE_CHART}\r\n\t//{$DEFINE TABRIX4}\r\n"
                   "////{$DEFINE TeeChart9}\r\n //{$DEFINE INCLUDE_MACROLET}\r\n",
                   " {$DEFINE INCLUDE_CHART}\r\n\t//{$DEFINE TABRIX4}\r\n"
                   "////{$DEFINE TeeChart9}\r\n //{$DEFINE INCLUDE_MACROLET}\r\n"},
        SwitchCase{"SymbolNamesCountLetterCase", NothingChosen,
                   "{$define INCLUDE_CHART}\r\n{$DEFINE Tabrix4}\r\n{$DEFINE teechart9}\r\n",
                   "{$define INCLUDE_CHART}\r\n{$DEFINE Tabrix4}\r\n{$DEFINE teechart9}\r\n"},
        SwitchCase{"NoSymbolLinesRewrittenWithCrLfAfterEveryLine", NothingChosen,
                   "{$I other.inc}\nunix\rmac\r\n\r\nlast",
                   "{$I other.inc}\r\nunix\r\nmac\r\n\r\nlast\r\n"},
        SwitchCase{"EmptyFileStaysEmpty", TeeChart9, "", ""}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return info.param.Name; });

class SwitchDefinesFileTest : public testing::Test {
  protected:
    TempFolder Dir;
};

// Nothing is raised either: an include file that is not there is no error for the caller.
TEST_F(SwitchDefinesFileTest, MissingFileIsSkippedAndNotCreated) {
    SwitchDefines(Dir.WorkDir() + "pvxTee.inc", RequestFor(TeeChart9, Dir.WorkDir()));
    EXPECT_FALSE(Dir.Exists("pvxTee.inc"));
}

TEST_F(SwitchDefinesFileTest, PathInWindowsFormReachesTheFile) {
    Dir.MakeFolder("Source/ChartPack");
    Dir.Write("Source/ChartPack/pvxTee.inc", "//{$DEFINE TeeChart9}");
    // The file is written through a path with forward slashes and reached through one with
    // backslashes. The CR LF that the text gains shows that this very file was rewritten.
    SwitchDefines(Dir.WorkDir() + "Source\\ChartPack\\pvxTee.inc",
                  RequestFor(TeeChart9, Dir.WorkDir()));
    EXPECT_EQ(Dir.Read("Source/ChartPack/pvxTee.inc"), "{$DEFINE TeeChart9}\r\n");
}

TEST_F(SwitchDefinesFileTest, ReadOnlyFileRaisesAFileErrorAndKeepsItsContent) {
    namespace fs = std::filesystem;
    // The request has UseTee off, so this line would have to be commented out. With a line that
    // needs no change, the test could not tell a refused write from one that had nothing to alter.
    Dir.Write("pvx.inc", "{$DEFINE INCLUDE_CHART}\r\n");
    fs::permissions(Dir.Path("pvx.inc"),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_THROW(SwitchDefines(Dir.WorkDir() + "pvx.inc", RequestFor(NothingChosen, Dir.WorkDir())),
                 EFileError);
    // The write permission goes back before the test ends, since Windows does not delete a
    // read-only file.
    fs::permissions(Dir.Path("pvx.inc"), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Dir.Read("pvx.inc"), "{$DEFINE INCLUDE_CHART}\r\n");
}

} // namespace
