// The action script's groups as a run expands them: each step's fields, with
// the run's language and compiler number in their places.

#include "engine/action_script.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The script's rows, with %LANG% and %VER% where the run's values go.
const std::string BuildOutputs =
    "*.exe *.dll *.dcu *.dpu *.obj *.dcp *.dpl *.bpl *.bpi *.lib *.bat";

// The words "backups headers" are fixed, so a row built here expects both flags to be set. The
// layout has to match RowOf character for character, since the tests compare whole strings.
std::string CopyRow(const std::string& from, const std::string& to, const std::string& kind,
                    const std::string& files) {
    return "copy " + from + " -> " + to + " " + kind + " [" + files + "] backups headers";
}

// A runtime package expects "any system" and a design-time one "x32 install". RowOf writes
// "system" and "install" from separate flags, so each form also asserts that the other flag is
// off.
std::string CompileRow(const std::string& file, bool runtime, const std::string& description) {
    return "compile " + file + " delphi%VER% " + (runtime ? "any system" : "x32 install") + " [" +
           description + "]";
}

// The order of the rows is part of the expectation. For "FMXpvxed" and compiler number 18 the last
// two rows name LibD18\FMXpvxed18.dpk and then LibD18\dclFMXpvxed18.dpk.
std::vector<std::string> PackRows(const std::string& subfolder, const std::string& package,
                                  const std::string& description) {
    return {CopyRow("LibD%VER%\\" + subfolder + "\\", "LibD%VER%\\", "allexcept", BuildOutputs),
            CopyRow("Source\\" + subfolder + "\\", "LibD%VER%\\", "allexcept", BuildOutputs),
            CopyRow("Res\\%LANG%\\", "LibD%VER%\\", "selected", "*.pas"),
            CopyRow("Res\\%LANG%\\", "Source\\", "selected", "*.pas"),
            CompileRow("LibD%VER%\\" + package + "%VER%.dpk", true, ""),
            CompileRow("LibD%VER%\\dcl" + package + "%VER%.dpk", false, description)};
}

// The rows keep their placeholders here, so one table serves every set of run values.
struct GroupRows {
    TPackageGroup Group;
    std::vector<std::string> Rows;
};

// The groups in the script's order.
const std::vector<GroupRows> ScriptRows{
    {TPackageGroup::ExportPack, PackRows("ExportPack", "FMXpvxed", "Vantrel FMX Export Pack")},
    {TPackageGroup::ChartPack, PackRows("ChartPack", "FMXpvxcd", "Vantrel FMX Chart Pack")},
    {TPackageGroup::TabrixPack, PackRows("PrintPack", "FMXpvxpd", "Vantrel FMX Tabrix Pack")},
    {TPackageGroup::TabrixChartPack,
     PackRows("PrintPack", "FMXpvxpTeed", "Vantrel FMX Chart Tabrix Pack")},
    {TPackageGroup::Main,
     {CopyRow("Res\\%LANG%\\", "LibD%VER%\\", "selected", "*.pas"),
      CopyRow("Res\\%LANG%\\", "Source\\", "selected", "*.pas"),
      // The only folder of the script without a closing backslash.
      CopyRow("Source", "LibD%VER%\\", "allexcept", BuildOutputs),
      CompileRow("LibD%VER%\\FMXpvxd%VER%.dpk", true, ""),
      CompileRow("LibD%VER%\\dclFMXpvxd%VER%.dpk", false, "Vantrel FMX")}},
};

// The search goes on behind the inserted value, so a value that contains the name is not expanded
// again and the loop ends. The name must not be empty: it would be found at each position without
// end.
void ReplaceAll(std::string& text, const std::string& name, const std::string& value) {
    for (std::size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size()))
        text.replace(at, name.size(), value);
}

// The row is a copy, so the table keeps its placeholders. The language goes in first, so a
// language holding "%VER%" would be changed by the second call; the values used with this function
// hold none. An empty language turns "Res\%LANG%\" into "Res\\", with both backslashes kept.
std::string Filled(std::string row, const TScriptValues& values) {
    ReplaceAll(row, "%LANG%", values.Language);
    ReplaceAll(row, "%VER%", std::to_string(values.CompilerNumber));
    return row;
}

// Without a default label a compiler can warn about an enumerator that has no case. The "?" at the
// end matches no expected row, so an unknown value shows up as a failed comparison.
const char* KindName(TFileSetKind kind) {
    switch (kind) {
    case TFileSetKind::All:
        return "all";
    case TFileSetKind::Selected:
        return "selected";
    case TFileSetKind::AllExcept:
        return "allexcept";
    }
    return "?";
}

// The expected rows use only "any" and "x32"; "x64" is spelled out so that a wrong platform is
// readable in the failure text.
const char* PlatformName(TStepPlatform builds) {
    switch (builds) {
    case TStepPlatform::Any:
        return "any";
    case TStepPlatform::X32:
        return "x32";
    case TStepPlatform::X64:
        return "x64";
    }
    return "?";
}

// A step in the rows' form, every field of it.
std::string RowOf(const TRunStep& step) {
    // get_if gives null for the other kinds of step, which go on to the code below. A flag adds
    // its word only when set, so a wrong flag changes the row.
    if (const auto* compile = std::get_if<TCompileStep>(&step))
        return "compile " + compile->File + " " + compile->Compiler + " " +
               PlatformName(compile->Builds) + (compile->ToSystemFolder ? " system" : "") +
               (compile->Install ? " install" : "") + " [" + compile->Description + "]";
    // What is left must be a copy or a delete; std::get throws on anything else. The cast to the
    // common base gives both branches one type, as the two step types are otherwise unrelated, and
    // no step is copied.
    const bool copy = std::holds_alternative<TCopyStep>(step);
    const TFileSetStep& files = copy ? static_cast<const TFileSetStep&>(std::get<TCopyStep>(step))
                                     : std::get<TDeleteStep>(step);
    return std::string(copy ? "copy " : "delete ") + files.From + " -> " + files.To + " " +
           KindName(files.Kind) + " [" + files.Files + "]" + (files.Backups ? " backups" : "") +
           (files.HeadersAndObjects ? " headers" : "");
}

std::vector<std::string> RowsOf(const std::vector<TRunStep>& steps) {
    std::vector<std::string> rows;
    for (const TRunStep& step : steps)
        rows.push_back(RowOf(step));
    return rows;
}

TEST(ActionScriptTest, GroupsComeInTheScriptsOrder) {
    // The sizes are asserted first because the loop indexes both lists; a shorter PackageGroups
    // would otherwise be read past its end.
    ASSERT_EQ(PackageGroups.size(), ScriptRows.size());
    for (std::size_t index = 0; index < ScriptRows.size(); ++index)
        EXPECT_EQ(PackageGroups[index], ScriptRows[index].Group) << index;
}

class ExpandedGroupsTest : public testing::TestWithParam<TScriptValues> {};

TEST_P(ExpandedGroupsTest, EveryStepHasTheScriptsFieldsWithTheRunsValues) {
    for (const GroupRows& group : ScriptRows) {
        std::vector<std::string> expected;
        for (const std::string& row : group.Rows)
            expected.push_back(Filled(row, GetParam()));
        // Comparing whole lists makes a missing, extra or reordered step fail as well as a wrong
        // field.
        EXPECT_EQ(RowsOf(GroupSteps(group.Group, GetParam())), expected)
            << static_cast<int>(group.Group);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, ExpandedGroupsTest,
                         testing::Values(TScriptValues{"English", 18}, TScriptValues{"German", 37},
                                         TScriptValues{"", 26}),
                         [](const testing::TestParamInfo<TScriptValues>& info) {
                             // Test names may not have an empty part that hides the case, so the
                             // run without a language becomes "NoLanguage26", beside "English18"
                             // and "German37".
                             return (info.param.Language.empty() ? "NoLanguage"
                                                                 : info.param.Language) +
                                    std::to_string(info.param.CompilerNumber);
                         });

// A language folder's name comes from outside: whatever it holds goes into
// the paths as it is, and is never expanded again.
TEST(ActionScriptTest, ALanguageGoesIntoThePathsAsItIs) {
    // The values cover markup characters, the script's own placeholders, quotes, a line break and
    // letters outside ASCII. "%LANG%%VER%" is the one that would change if the filled path were
    // expanded a second time.
    for (const std::string language :
         {"R&D", "%LANG%%VER%", "L&#92;..&#92;x", "a\" b=\"c", "line\r\nbreak",
          "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"}) {
        // In the Main group, steps 0 and 1 are the copies from the language folder and step 3 is
        // the runtime package's compile. The last two checks look at fields without a language,
        // which must stay unaffected by it.
        const std::vector<TRunStep> steps = GroupSteps(TPackageGroup::Main, {language, 29});
        EXPECT_EQ(std::get<TCopyStep>(steps[0]).From, "Res\\" + language + "\\") << language;
        EXPECT_EQ(std::get<TCopyStep>(steps[1]).To, "Source\\") << language;
        EXPECT_EQ(std::get<TCompileStep>(steps[3]).File, "LibD29\\FMXpvxd29.dpk") << language;
    }
}

} // namespace
