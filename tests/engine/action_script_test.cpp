#include "engine/library_switches.h"
#include "engine/run_plan.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The script's content as its tables give it; the test builds the expected
// text from these rows independently of the constant.
const std::string BuildOutputs =
    "*.exe *.dll *.dcu *.dpu *.obj *.dcp *.dpl *.bpl *.bpi *.lib *.bat";

struct CopyRow {
    std::string From, To, Kind, Files;
};

struct CompileRow {
    std::string File, BplToSysDir, Install, Description, X3264;
};

struct ExpectedAction {
    std::vector<std::pair<std::string, std::string>> Attributes; // in written order
};

ExpectedAction Copy(const CopyRow& row) {
    return {{{"name", "copy"},
             {"from", row.From},
             {"to", row.To},
             {"kind", row.Kind},
             {"files", row.Files},
             {"delbackup", "yes"},
             {"delhppobj", "yes"}}};
}

ExpectedAction Compile(const CompileRow& row) {
    ExpectedAction action{{{"name", "compile"},
                           {"file", row.File},
                           {"compiler", "delphi%VER%"},
                           {"compilerver", "%IVER%"},
                           {"bpltosysdir", row.BplToSysDir},
                           {"install", row.Install}}};
    if (!row.Description.empty())
        action.Attributes.emplace_back("description", row.Description);
    action.Attributes.emplace_back("x3264", row.X3264);
    return action;
}

struct ExpectedGroup {
    std::string Name;
    std::vector<ExpectedAction> Actions;
};

ExpectedGroup PackGroup(const std::string& name, const std::string& subfolder,
                        const std::string& package, const std::string& description) {
    return {
        name,
        {Copy({"LibD%VER%\\" + subfolder + "\\", "LibD%VER%\\", "allexcept", BuildOutputs}),
         Copy({"Source\\" + subfolder + "\\", "LibD%VER%\\", "allexcept", BuildOutputs}),
         Copy({"Res\\%LANG%\\", "LibD%VER%\\", "selected", "*.pas"}),
         Copy({"Res\\%LANG%\\", "Source\\", "selected", "*.pas"}),
         Compile({"LibD%VER%\\" + package + "%PVER%.dpk", "yes", "no", "", "all"}),
         Compile({"LibD%VER%\\dcl" + package + "%PVER%.dpk", "no", "yes", description, "x32"})}};
}

const std::vector<ExpectedGroup>& ExpectedScript() {
    static const std::vector<ExpectedGroup> groups{
        PackGroup("pvxe", "ExportPack", "FMXpvxed", "Vantrel FMX Export Pack"),
        PackGroup("pvxc", "ChartPack", "FMXpvxcd", "Vantrel FMX Chart Pack"),
        PackGroup("pvxp", "PrintPack", "FMXpvxpd", "Vantrel FMX Tabrix Pack"),
        PackGroup("pvxptee", "PrintPack", "FMXpvxpTeed", "Vantrel FMX Chart Tabrix Pack"),
        {"pvx",
         {Copy({"Res\\%LANG%\\", "LibD%VER%\\", "selected", "*.pas"}),
          Copy({"Res\\%LANG%\\", "Source\\", "selected", "*.pas"}),
          Copy({"Source", "LibD%VER%\\", "allexcept", BuildOutputs}),
          Compile({"LibD%VER%\\FMXpvxd%PVER%.dpk", "yes", "no", "", "all"}),
          Compile({"LibD%VER%\\dclFMXpvxd%PVER%.dpk", "no", "yes", "Vantrel FMX", "x32"})}},
    };
    return groups;
}

std::string AttrTextOf(const ExpectedAction& action) {
    std::string text;
    for (const auto& [name, value] : action.Attributes)
        text += (text.empty() ? "" : " ") + name + "=\"" + value + "\"";
    return text;
}

TEST(ActionScriptTest, TextIsTheTablesWrittenOnOnePrintableLine) {
    std::string expected = R"(<?xml version="1.0" encoding="utf-8"?> <actions>)";
    for (const ExpectedGroup& group : ExpectedScript()) {
        expected += " <" + group.Name + ">";
        for (const ExpectedAction& action : group.Actions)
            expected += " <action " + AttrTextOf(action) + "/>";
        expected += " </" + group.Name + ">";
    }
    expected += " </actions>";
    EXPECT_EQ(ActionScript, expected);
    for (const char c : ActionScript)
        ASSERT_TRUE(c >= ' ' && c <= '~') << "byte " << static_cast<int>(c);
}

TEST(ActionScriptTest, LoadedScriptGivesEveryActionsAttributes) {
    TtbxXMLDocument document;
    LoadScript(document, ActionScript);
    const TtbxXMLItem& root = *document.Root();
    EXPECT_EQ(root.Name, "actions");
    const std::vector<ExpectedGroup>& groups = ExpectedScript();
    ASSERT_EQ(root.Count(), static_cast<int>(groups.size()));
    for (int g = 0; g < root.Count(); ++g) {
        const TtbxXMLItem& group = *root.Items(g);
        SCOPED_TRACE(group.Name);
        EXPECT_EQ(std::string_view(group.Name), groups[g].Name);
        ASSERT_EQ(group.Count(), static_cast<int>(groups[g].Actions.size()));
        for (int a = 0; a < group.Count(); ++a) {
            const TtbxXMLItem& action = *group.Items(a);
            const ExpectedAction& expected = groups[g].Actions[a];
            SCOPED_TRACE("action " + std::to_string(a + 1));
            EXPECT_EQ(action.Name, "action");
            EXPECT_EQ(action.Count(), 0);
            EXPECT_EQ(std::string_view(action.AttrText), AttrTextOf(expected));
            for (const auto& [name, value] : expected.Attributes)
                EXPECT_EQ(action.GetAttr(name), value) << name;
        }
    }
}

TEST(ActionScriptTest, LoadingReplacesTheDocumentsContent) {
    TtbxXMLDocument document;
    LoadScript(document, R"(<?xml version="1.0"?><old><pvx/></old>)");
    LoadScript(document, ActionScript);
    EXPECT_EQ(document.Root()->Name, "actions");
    EXPECT_EQ(document.Root()->IndexOfName("old"), -1);
    EXPECT_EQ(document.Root()->Count(), 5);
}

TEST(ActionScriptTest, TextTheReaderRejectsRaisesItsError) {
    TtbxXMLDocument document;
    EXPECT_THROW(LoadScript(document, "<actions></actions>"), TtbxInvalidXMLException);
}

RecompileRequest RunFor(int compilerVersion, const std::string& language) {
    RecompileRequest request;
    request.CompilerVersion = compilerVersion;
    request.Language = language;
    return request;
}

class ExpandedScriptTest : public testing::Test {
  protected:
    const TtbxXMLItem& Group(const std::string& name) {
        TtbxXMLItem* group = Document.Root()->FindOrAdd(name);
        EXPECT_GT(group->Count(), 0) << name;
        return *group;
    }
    void LoadExpanded(const RecompileRequest& request) {
        LoadScript(Document, ActionScript);
        ExpandMacros(*Document.Root(), request);
    }

    TtbxXMLDocument Document;
};

TEST_F(ExpandedScriptTest, Delphi18EnglishNamesThePackageAndTheLanguageFolder) {
    LoadExpanded(RunFor(18, "English"));
    const TtbxXMLItem& compile = *Group("pvx").Items(3);
    EXPECT_EQ(compile.GetAttr("file"), "LibD18\\FMXpvxd18.dpk");
    EXPECT_EQ(compile.GetAttr("compiler"), "delphi18");
    EXPECT_EQ(compile.GetAttr("compilerver"), "18");
    EXPECT_EQ(Group("pvx").Items(0)->GetAttr("from"), "Res\\English\\");
    EXPECT_EQ(Group("pvxe").Items(0)->GetAttr("from"), "LibD18\\ExportPack\\");
    EXPECT_EQ(Group("pvxc").Items(0)->GetAttr("from"), "LibD18\\ChartPack\\");
    EXPECT_EQ(Group("pvxp").Items(0)->GetAttr("from"), "LibD18\\PrintPack\\");
    EXPECT_EQ(Group("pvxptee").Items(0)->GetAttr("from"), "LibD18\\PrintPack\\");
    EXPECT_EQ(Group("pvxptee").Items(5)->GetAttr("file"), "LibD18\\dclFMXpvxpTeed18.dpk");
}

TEST_F(ExpandedScriptTest, NoMacroIsLeftAnywhere) {
    LoadExpanded(RunFor(26, "German"));
    for (int g = 0; g < Document.Root()->Count(); ++g) {
        const TtbxXMLItem& group = *Document.Root()->Items(g);
        for (int a = 0; a < group.Count(); ++a)
            EXPECT_EQ(group.Items(a)->AttrText.find('%'), std::string::npos)
                << group.Items(a)->AttrText;
    }
}

TEST_F(ExpandedScriptTest, EmptyLanguageLeavesTwoBackslashesAfterRes) {
    LoadExpanded(RunFor(18, ""));
    EXPECT_EQ(Group("pvx").Items(0)->GetAttr("from"), "Res\\\\");
    EXPECT_EQ(Group("pvxe").Items(3)->GetAttr("from"), "Res\\\\");
}

} // namespace
