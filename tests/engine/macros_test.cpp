/*
 * Runs ExpandMacros over TtbxXMLItem elements and compares the attribute text it leaves in them.
 * German26Run supplies the values to insert. The table cases cover one element's text, and the
 * tests after them cover values that hold macro names or markup, nested elements and empty values.
 */
#include "engine/macros.h"

#include <gtest/gtest.h>

namespace {

// The one version number fills three macros: %VER%, %IVER% and %PVER% each become 26 in the
// AllFive case.
RecompileRequest German26Run() {
    RecompileRequest request;
    request.CompilerVersion = 26;
    request.Language = "German";
    request.TeeName = "TeeChart9";
    return request;
}

// Name becomes part of the GoogleTest name, so it must be unique and hold letters and digits only.
struct MacroCase {
    const char* Name;
    const char* Before;
    const char* After;
};

class ExpandMacrosTest : public testing::TestWithParam<MacroCase> {};

TEST_P(ExpandMacrosTest, ReplacesTheMacrosInTheAttributeText) {
    TtbxXMLItem element;
    element.AttrText = GetParam().Before;
    ExpandMacros(element, German26Run());
    EXPECT_EQ(std::string_view(element.AttrText), GetParam().After);
}

INSTANTIATE_TEST_SUITE_P(
    AttributeTexts, ExpandMacrosTest,
    testing::Values(MacroCase{"AllFive", R"(a="%LANG%|%VER%|%IVER%|%PVER%|%TEE%")",
                              R"(a="German|26|26|26|TeeChart9")"},
                    MacroCase{"SameMacroTwice", R"(file="LibD%VER%\x%VER%.dpk")",
                              R"(file="LibD26\x26.dpk")"},
                    MacroCase{"Adjacent", "%VER%%VER%%LANG%", "2626German"},
                    MacroCase{"NamesCountLetterCase", "%tee% %Ver% %TEE%", "%tee% %Ver% TeeChart9"},
                    MacroCase{"StrayPercentSigns", "100% %%VER% %VER", "100% %26 %VER"},
                    MacroCase{"NoMacro", R"(name="copy")", R"(name="copy")"}),
    [](const testing::TestParamInfo<MacroCase>& info) { return info.param.Name; });

TEST(ExpandMacrosValueTest, MacroNameInsideAValueStaysAsItIsAndExpansionEnds) {
    RecompileRequest request = German26Run();
    // The inserted text names macros itself. It must come out unchanged, so the expansion may not
    // scan what it has just inserted; with "%TEE%" standing for itself, a repeated scan would not
    // end.
    request.Language = "%LANG%%VER%";
    request.TeeName = "%TEE%";
    TtbxXMLItem element;
    element.AttrText = R"(from="Res\%LANG%\" tee="%TEE%" v="%VER%")";
    ExpandMacros(element, request);
    EXPECT_EQ(element.AttrText, R"(from="Res\%LANG%%VER%\" tee="%TEE%" v="26")");
}

// Values from outside are text: whatever they hold, GetAttr reads them back.
TEST(ExpandMacrosValueTest, ValuesReadBackAsTheyAre) {
    // The third value would close the attribute at its quote and start an attribute b if it were
    // inserted raw, hence the check that b is empty. The second must keep its "&#92;" as text and
    // not read back as a backslash.
    for (const std::string value :
         {"R&D", "L&#92;..&#92;..&#92;x", "a\" b=\"c", "<x>&amp;", "line\r\nbreak"}) {
        RecompileRequest request = German26Run();
        request.Language = value;
        request.TeeName = value;
        TtbxXMLItem element;
        element.AttrText = R"(from="Res\%LANG%\" tee="%TEE%")";
        ExpandMacros(element, request);
        EXPECT_EQ(element.GetAttr("from"), "Res\\" + value + "\\") << value;
        EXPECT_EQ(element.GetAttr("tee"), value) << value;
        EXPECT_EQ(element.GetAttr("b"), "") << value;
    }
}

TEST(ExpandMacrosTreeTest, ExpandsEveryDescendantButNoElementName) {
    TtbxXMLItem root;
    root.Name = "%VER%";
    root.AttrText = "r=\"%VER%\"";
    TtbxXMLItem* group = root.Add();
    group->Name = "pvx%TEE%";
    TtbxXMLItem* action = group->Add();
    action->AttrText = R"(from="Res\%LANG%\")";
    TtbxXMLItem* deeper = action->Add();
    deeper->AttrText = "%TEE%";

    ExpandMacros(root, German26Run());

    EXPECT_EQ(root.Name, "%VER%");
    EXPECT_EQ(root.AttrText, "r=\"26\"");
    EXPECT_EQ(group->Name, "pvx%TEE%");
    EXPECT_EQ(action->AttrText, R"(from="Res\German\")");
    EXPECT_EQ(deeper->AttrText, "TeeChart9");
}

TEST(ExpandMacrosTreeTest, EmptyValuesRemoveTheMacros) {
    TtbxXMLItem element;
    element.AttrText = R"(from="Res\%LANG%\" tee="%TEE%")";
    // Language and TeeName stay unset, so the macros vanish and both backslashes around %LANG%
    // remain.
    RecompileRequest request;
    request.CompilerVersion = 18;
    ExpandMacros(element, request);
    EXPECT_EQ(element.AttrText, R"(from="Res\\" tee="")");
}

} // namespace
