// The native runner's own ways: Windows-form program paths and the stand-in
// for the Windows command interpreter.

#include "tests/util/exec_fixture.h"

#include <filesystem>
#include <gmock/gmock.h>

namespace {

using testing::Contains;
using testing::HasSubstr;

TEST_F(ExecTest, WindowsFormProgramRunsWithOrWithoutExe) {
    CreateFolder(Temp / "Bin");
    std::filesystem::copy_file(VR_EXEC_CHILD, Native("Bin\\dcc32"));
    EXPECT_TRUE(
        ExecAndWait(Line({"\"", Temp / "BIN\\DCC32.exe", "\" print found"}), Output).Succeeded());
    EXPECT_THAT(OutputLines(Output), Contains("found"));
}

TEST_F(ExecTest, StandInReportsALineItCannotRunAndStops) {
    const std::string batch = Temp / "run.bat";
    WriteFileBytes(batch,
                   Line({"echo hello\r\n", Child(Line({"write ", Native("ran.txt"), " yes"}))}));
    const TExecOutcome outcome = ExecAndWait("\"" + batch + "\"", Output);
    EXPECT_THAT(OutputLines(Output),
                Contains(HasSubstr("Stand-in command interpreter: Cannot run \"echo hello\"")));
    EXPECT_EQ(outcome.ExitCode, 1u);
    EXPECT_FALSE(FileExists(Temp / "ran.txt"));
}

TEST_F(ExecTest, StandInStopsAtAFolderItCannotEnter) {
    const std::string batch = Temp / "run.bat";
    WriteFileBytes(batch, Line({"cd /d \"", Temp / "missing\\", "\"\n",
                                Child(Line({"write ", Native("ran.txt"), " yes"}))}));
    const TExecOutcome outcome = ExecAndWait("\"" + batch + "\"", Output);
    EXPECT_THAT(OutputLines(Output), Contains(HasSubstr("Cannot change to folder")));
    EXPECT_NE(outcome.ExitCode, 0u);
    EXPECT_FALSE(FileExists(Temp / "ran.txt"));
}

} // namespace
