/*
 * Passes small groups of actions to RunGroup and checks which handler ran for which action and in
 * what order. RecordingHandlers supplies three handlers that only append their name and the
 * action's id to Calls, so nothing is copied, deleted or compiled. The parameterised cases cover
 * the choice of handler; the other tests cover order, errors and finding a group by name.
 */
#include "engine/recompile_run.h"
#include "util/errors.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Handlers that record which one ran on which action.
class RecordingHandlers {
  public:
    // The handlers point back to this object, so it must outlive every use of them.
    ActionHandlers Handlers() {
        return {
            .Copy = Recorder("copy"), .Delete = Recorder("delete"), .Compile = Recorder("compile")};
    }
    std::vector<std::string> Calls;

  private:
    ActionHandler Recorder(const std::string& handler) {
        // Captures a copy of the name, since the parameter refers to a temporary string that is
        // gone before the handler runs.
        return [this, handler](const TtbxXMLItem& action) {
            Calls.push_back(handler + ":" + action.GetAttr("id"));
        };
    }
};

// The attributes go in as raw text, which lets a case vary the spelling of an attribute's name as
// well as its value.
void AddAction(TtbxXMLItem& group, const std::string& attrText,
               const std::string& elementName = "action") {
    TtbxXMLItem* action = group.Add();
    action->Name = elementName;
    action->AttrText = attrText;
}

struct DispatchCase {
    const char* AttrText;
    const char* Handler; // empty when nothing runs
};

class RunGroupDispatchTest : public testing::TestWithParam<DispatchCase> {};

TEST_P(RunGroupDispatchTest, NameSelectsTheHandlerIgnoringLetterCase) {
    TtbxXMLItem group;
    AddAction(group, std::string(GetParam().AttrText) + R"( id="1")");
    RecordingHandlers recording;
    RunGroup(group, recording.Handlers());
    const std::string handler = GetParam().Handler;
    if (handler.empty())
        EXPECT_TRUE(recording.Calls.empty());
    else
        EXPECT_EQ(recording.Calls, std::vector<std::string>{handler + ":1"});
}

// Letter case is ignored in the attribute's name and in its value, but spaces are not trimmed:
// "copy " selects nothing, like an unknown, empty or absent name.
INSTANTIATE_TEST_SUITE_P(
    NameValues, RunGroupDispatchTest,
    testing::Values(DispatchCase{R"(name="copy")", "copy"}, DispatchCase{R"(name="Copy")", "copy"},
                    DispatchCase{R"(name="COPY")", "copy"},
                    DispatchCase{R"(NAME="DeLeTe")", "delete"},
                    DispatchCase{R"(name="Compile")", "compile"},
                    DispatchCase{R"(name="copy ")", ""}, DispatchCase{R"(name=" copy")", ""},
                    DispatchCase{R"(name="move")", ""}, DispatchCase{R"(name="")", ""},
                    DispatchCase{R"(kind="all")", ""}));

TEST(RunGroupTest, RunsEveryChildInOrderWhateverItsElementName) {
    TtbxXMLItem group;
    AddAction(group, R"(name="compile" id="1")");
    AddAction(group, R"(name="copy" id="2")", "step");
    AddAction(group, R"(name="skip" id="3")");
    AddAction(group, R"(name="delete" id="4")", "action");
    RecordingHandlers recording;
    RunGroup(group, recording.Handlers());
    EXPECT_EQ(recording.Calls, (std::vector<std::string>{"compile:1", "copy:2", "delete:4"}));
}

TEST(RunGroupTest, HandlersErrorPassesOutUnchangedAndEndsTheGroup) {
    TtbxXMLItem group;
    AddAction(group, R"(name="copy" id="1")");
    AddAction(group, R"(name="compile" id="2")");
    AddAction(group, R"(name="copy" id="3")");
    RecordingHandlers recording;
    ActionHandlers handlers = recording.Handlers();
    // Replaces the recording handler, so action 2 throws and leaves no entry in Calls; copy:3
    // would appear there if the group went on.
    handlers.Compile = [](const TtbxXMLItem&) { throw EFileError("Cannot open file \"x\""); };
    try {
        RunGroup(group, handlers);
        FAIL() << "the handler's error did not pass out";
    } catch (const EFileError& error) {
        EXPECT_STREQ(error.what(), "Cannot open file \"x\"");
    }
    EXPECT_EQ(recording.Calls, std::vector<std::string>{"copy:1"});
}

TEST(RunGroupTest, GroupLookupIgnoresLetterCaseAndAMissingGroupRunsNothing) {
    TtbxXMLDocument document;
    LoadScript(document, R"(<?xml version="1.0"?> <actions> <PVX>)"
                         R"( <action name="copy" id="1"/> </PVX> </actions>)");
    RecordingHandlers recording;
    RunGroup(*document.Root()->FindOrAdd("pvx"), recording.Handlers());
    EXPECT_EQ(recording.Calls, std::vector<std::string>{"copy:1"});

    // The script has no such group, so FindOrAdd adds an empty one and RunGroup finds no action in
    // it.
    RunGroup(*document.Root()->FindOrAdd("pvxe"), recording.Handlers());
    EXPECT_EQ(recording.Calls.size(), 1u);
    // PVX and the added pvxe make two; a lookup of pvx that minded letter case would have added a
    // third.
    EXPECT_EQ(document.Root()->Count(), 2);
}

} // namespace
