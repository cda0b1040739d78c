#include "engine/copy_delete_actions.h"
#include "engine/run_plan.h"
#include "tests/support/temp_folder.h"
#include "util/fs.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A source folder with sources, a build output, backups, IDE settings,
// header and object files, and a sub-folder that no action descends into;
// listed in the sorted order FilesIn gives.
const Names SourceFiles{"a.pas", "b.PAS", "c.dcu", "d.bak", "e.~pas", "f.hpp", "g.obj", "h.cfg"};

std::unique_ptr<TtbxXMLItem>
Action(const std::vector<std::pair<std::string, std::string>>& attributes) {
    auto action = std::make_unique<TtbxXMLItem>();
    action->Name = "action";
    for (const auto& [name, value] : attributes)
        action->SetAttr(name, value);
    return action;
}

class FileActionTest : public testing::Test {
  protected:
    FileActionTest() {
        Dir.MakeFolder("src/sub");
        Dir.Write("src/sub/inner.pas", "inner");
        for (const std::string& name : SourceFiles)
            Dir.Write("src/" + name, "content of " + name);
        Dir.MakeFolder("dst");
    }

    Names FilesIn(const std::string& folder) const {
        Names names;
        for (const auto& entry : std::filesystem::directory_iterator(Dir.Path(folder)))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        return names;
    }

    std::string Log() const { return Dir.Exists("recompile.log") ? Dir.Read("recompile.log") : ""; }

    // The log line of a copy between folders of WorkDir.
    std::string CopyLine(const std::string& from, const std::string& to) const {
        return " Copy files from " + DisplayPath(Dir.WorkDir() + from) + " to " +
               DisplayPath(Dir.WorkDir() + to) + "\r\n";
    }

    // The action as the script's step of that kind.
    void Copy(std::unique_ptr<TtbxXMLItem> action) const {
        action->SetAttr("name", "copy");
        CopyAction(std::get<TCopyStep>(*StepOf(*action)), Dir.WorkDir());
    }
    void Delete(std::unique_ptr<TtbxXMLItem> action) const {
        action->SetAttr("name", "delete");
        DeleteAction(std::get<TDeleteStep>(*StepOf(*action)), Dir.WorkDir());
    }

    TempFolder Dir;
};

struct FileSetCase {
    const char* Name;
    const char* Kind;
    const char* Files; // nullptr: no "files" attribute
    const char* DelBackup;
    const char* DelHppObj;
    Names Expected; // the copied files, or the files left after a delete
};

std::unique_ptr<TtbxXMLItem> FileSetAction(const char* actionName, const FileSetCase& c) {
    std::unique_ptr<TtbxXMLItem> action = Action({{"name", actionName},
                                                  {"from", "src\\"},
                                                  {"to", "dst\\"},
                                                  {"kind", c.Kind},
                                                  {"delbackup", c.DelBackup},
                                                  {"delhppobj", c.DelHppObj}});
    if (c.Files)
        action->SetAttr("files", c.Files);
    return action;
}

std::string CaseName(const testing::TestParamInfo<FileSetCase>& info) {
    return info.param.Name;
}

class CopyActionTest : public FileActionTest, public testing::WithParamInterface<FileSetCase> {};

TEST_P(CopyActionTest, CopiesTheChosenFilesAndLeavesTheSourceAsItWas) {
    Copy(FileSetAction("copy", GetParam()));
    EXPECT_EQ(FilesIn("dst"), GetParam().Expected);
    EXPECT_EQ(FilesIn("src"), SourceFiles);
    EXPECT_FALSE(Dir.Exists("dst/sub"));
    EXPECT_EQ(Log(), CopyLine("src\\", "dst\\"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CopyActionTest,
    testing::Values(
        FileSetCase{"All",
                    "all",
                    nullptr,
                    "no",
                    "no",
                    {"a.pas", "b.PAS", "c.dcu", "d.bak", "e.~pas", "f.hpp", "g.obj", "h.cfg"}},
        FileSetCase{"AllWithBothFlagsInCapitals",
                    "ALL",
                    nullptr,
                    "YES",
                    "Yes",
                    {"a.pas", "b.PAS", "c.dcu"}},
        FileSetCase{
            "SelectedMatchesIgnoringCase", "Selected", "*.pas", "yes", "yes", {"a.pas", "b.PAS"}},
        FileSetCase{"SelectedWithoutFilesCopiesNothing", "selected", nullptr, "no", "no", {}},
        FileSetCase{"AllExceptLeavesOutFilesAndFlaggedMasks",
                    "AllExcept",
                    "*.dcu",
                    "yes",
                    "yes",
                    {"a.pas", "b.PAS"}},
        FileSetCase{"AllExceptWithoutFilesLeavesOutOnlyFlaggedMasks",
                    "allexcept",
                    nullptr,
                    "yes",
                    "no",
                    {"a.pas", "b.PAS", "c.dcu", "f.hpp", "g.obj"}},
        FileSetCase{"FlagValuesOtherThanYesCountAsNo",
                    "allexcept",
                    "*.pas",
                    "y",
                    "yes ",
                    {"c.dcu", "d.bak", "e.~pas", "f.hpp", "g.obj", "h.cfg"}},
        FileSetCase{"UnknownKindCopiesNothingButIsLogged", "every", "*.pas", "no", "no", {}}),
    CaseName);

TEST_F(FileActionTest, CopyReplacesSameNamedFilesAndKeepsTheTargetsOthers) {
    Dir.Write("dst/a.pas", "old");
    Dir.Write("dst/keep.bak", "backup in the target");
    Copy(Action({{"name", "copy"},
                 {"from", "src\\"},
                 {"to", "dst\\"},
                 {"kind", "selected"},
                 {"files", "a.pas"},
                 {"delbackup", "yes"}}));
    EXPECT_EQ(Dir.Read("dst/a.pas"), "content of a.pas");
    EXPECT_EQ(Dir.Read("dst/keep.bak"), "backup in the target");
}

TEST_F(FileActionTest, CopyFromAFolderWithoutTrailingBackslashOrInOtherLetterCase) {
    Copy(Action({{"name", "copy"},
                 {"from", "SRC"},
                 {"to", "Dst\\"},
                 {"kind", "selected"},
                 {"files", "c.dcu"}}));
    EXPECT_EQ(FilesIn("dst"), Names{"c.dcu"});
}

TEST_F(FileActionTest, CopyWithAMissingFolderCopiesNothingCreatesNothingAndIsLogged) {
    Copy(Action({{"from", "missing\\"}, {"to", "dst\\"}, {"kind", "all"}}));
    Copy(Action({{"from", "src\\"}, {"to", "nowhere\\"}, {"kind", "all"}}));
    EXPECT_EQ(FilesIn("dst"), Names{});
    EXPECT_FALSE(Dir.Exists("nowhere"));
    EXPECT_EQ(Log(), CopyLine("missing\\", "dst\\") + CopyLine("src\\", "nowhere\\"));
}

class DeleteActionTest : public FileActionTest, public testing::WithParamInterface<FileSetCase> {};

TEST_P(DeleteActionTest, DeletesTheChosenFilesWithoutALogLine) {
    Delete(FileSetAction("delete", GetParam()));
    EXPECT_EQ(FilesIn("src"), GetParam().Expected);
    EXPECT_TRUE(Dir.Exists("src/sub/inner.pas"));
    EXPECT_FALSE(Dir.Exists("recompile.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DeleteActionTest,
    testing::Values(
        FileSetCase{"All", "all", nullptr, "no", "no", {}},
        FileSetCase{"SelectedInCapitals",
                    "SELECTED",
                    "*.pas *.dcu",
                    "no",
                    "no",
                    {"d.bak", "e.~pas", "f.hpp", "g.obj", "h.cfg"}},
        FileSetCase{"SelectedWithoutFilesDeletesNothing",
                    "selected",
                    nullptr,
                    "no",
                    "no",
                    {"a.pas", "b.PAS", "c.dcu", "d.bak", "e.~pas", "f.hpp", "g.obj", "h.cfg"}},
        FileSetCase{"AllExceptKeepsTheMasks", "allexcept", "*.pas", "no", "no", {"a.pas", "b.PAS"}},
        // The flags delete what "allexcept" kept: they are not limited by its masks.
        FileSetCase{"AllExceptThenBackupFlagDeletesTheKeptSettings",
                    "AllExcept",
                    "*.cfg *.dsk",
                    "YES",
                    "no",
                    {}},
        FileSetCase{"UnknownKindStillAppliesTheFlags",
                    "none",
                    "*.pas",
                    "no",
                    "yEs",
                    {"a.pas", "b.PAS", "c.dcu", "d.bak", "e.~pas", "h.cfg"}},
        FileSetCase{"BackupFlagAlone",
                    "",
                    nullptr,
                    "yes",
                    "no",
                    {"a.pas", "b.PAS", "c.dcu", "f.hpp", "g.obj"}}),
    CaseName);

TEST_F(FileActionTest, DeleteInAMissingFolderDoesNothing) {
    EXPECT_NO_THROW(Delete(Action(
        {{"name", "delete"}, {"from", "missing\\"}, {"kind", "all"}, {"delbackup", "yes"}})));
    EXPECT_FALSE(Dir.Exists("missing"));
}

} // namespace
