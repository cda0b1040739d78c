/*
 * Drives the process runner with the child test program, whose commands leave traces to check:
 * lines in the output file, marker files such as done.txt, and an exit status. ExecAndWait and
 * RunProgramAndWait return an outcome once the run is over, while TtbExec is tested with its
 * events and with StillWait on or off. Tests that turn StillWait off dispatch through
 * WaitWhileDispatching until OnQuitProcess has changed a captured variable.
 */
#include "tests/util/exec_fixture.h"
#include "tests/util/stop_reach.h"
#include "util/mainthread.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST_F(ExecTest, ExistingOutputFileIsEmptiedAndStatusRecorded) {
    // Overwriting without truncation would leave the tail of this text behind the new line.
    WriteFileBytes(Output, "old content that is longer than the new\r\n");
    const TExecOutcome outcome = ExecAndWait(Child("print new exit 7"), Output);
    EXPECT_THAT(OutputLines(Output), ElementsAre("new"));
    EXPECT_TRUE(outcome.Started);
    EXPECT_TRUE(outcome.Ended);
    EXPECT_EQ(outcome.ExitCode, 7u);
    // Having ended is not enough for success: status 7 denies it, while the next run ends with 0.
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_TRUE(ExecAndWait(Child("print ok"), Output).Succeeded());
}

TEST_F(ExecTest, OutputFileThatCannotBeCreatedStartsNothing) {
    // The child's first act would be to write ran.txt, so its absence shows that no process ran.
    const TExecOutcome outcome =
        ExecAndWait(Child(Line({"write ", Native("ran.txt"), " yes"})), Temp / "missing\\log.txt");
    EXPECT_FALSE(outcome.Started);
    EXPECT_FALSE(FileExists(Temp / "ran.txt"));
}

TEST_F(ExecTest, MissingProgramLeavesEmptyOutputFile) {
    const TExecOutcome outcome = ExecAndWait(Line({"\"", Temp / "none.exe", "\" x"}), Output);
    EXPECT_FALSE(outcome.Started);
    ASSERT_TRUE(FileExists(Output));
    EXPECT_EQ(ReadFileBytes(Output), "");
}

TEST_F(ExecTest, AllThreeStreamsRedirect) {
    WriteFileBytes(Temp / "in.txt", "from input\n");
    TtbExec exec;
    exec.Path = Child("cat error oops");
    exec.InputFile = Temp / "in.txt";
    exec.OutputFile = Output;
    exec.ErrorFile = Temp / "err.txt";
    // StillWait keeps its default here, under which Start comes back after the child has ended, so
    // the files can be read at once.
    exec.Start();
    EXPECT_FALSE(exec.Active());
    EXPECT_THAT(OutputLines(Output), ElementsAre("from input"));
    EXPECT_THAT(OutputLines(Temp / "err.txt"), ElementsAre("oops"));
}

TEST_F(ExecTest, EventsComeOnTheMainThreadQuitBeforeTerminate) {
    std::vector<std::string> events;
    const std::thread::id caller = std::this_thread::get_id();
    {
        // The block ends the life of exec before the events are compared, so one sent during its
        // destruction would count too. The list is declared outside to outlive it.
        TtbExec exec;
        exec.Path = Child("print x");
        exec.OutputFile = Output;
        TtbExecThread* quitSender = nullptr;
        exec.OnQuitProcess = [&](TtbExecThread& sender) {
            quitSender = &sender;
            EXPECT_FALSE(sender.Running());
            events.push_back(std::this_thread::get_id() == caller ? "quit" : "quit elsewhere");
        };
        exec.OnTerminate = [&](TtbExecThread& sender) {
            EXPECT_EQ(&sender, quitSender);
            events.push_back(std::this_thread::get_id() == caller ? "terminate" : "elsewhere");
        };
        exec.Start();
    }
    EXPECT_THAT(events, ElementsAre("quit", "terminate"));
}

TEST_F(ExecTest, WithoutStillWaitStartReturnsAtOnceAndStaysActive) {
    bool quit = false;
    TtbExec exec;
    exec.Path = Child(Line({"sleep 1000 write ", Native("done.txt"), " yes"}));
    exec.OutputFile = Output;
    exec.StillWait = false;
    exec.OnQuitProcess = [&](TtbExecThread&) { quit = true; };
    exec.Start();
    EXPECT_TRUE(exec.Active());
    // The child sleeps for 1000 ms before it writes, so the missing file shows that Start did not
    // wait.
    EXPECT_FALSE(FileExists(Temp / "done.txt"));
    WaitWhileDispatching([&] { return quit; });
    EXPECT_TRUE(FileExists(Temp / "done.txt"));
    // Without StillWait the end of the process does not make exec inactive; SetActive(false) below
    // does.
    EXPECT_TRUE(exec.Active());
    EXPECT_TRUE(exec.Outcome().Succeeded());
    exec.SetActive(false);
    EXPECT_FALSE(exec.Active());
}

TEST_F(ExecTest, StopRequestEndsRunningChildAndIsAwaited) {
    if (!StopRequestsCanReachChildren())
        GTEST_SKIP() << "no windows here, so no console window to close";
    bool quit = false;
    TtbExec exec;
    // The window command precedes the writing of up.txt, so once that file exists a stop request
    // can reach the child. The long sleep then leaves time to stop it before done.txt.
    exec.Path = Child(Line({"window write ", Native("up.txt"), " yes sleep 60000 write ",
                            Native("done.txt"), " yes"}));
    exec.OutputFile = Output;
    exec.StillWait = false;
    exec.OnQuitProcess = [&](TtbExecThread&) { quit = true; };
    exec.SetActive(false); // nothing runs: nothing happens
    exec.Start();
    ASSERT_TRUE(Eventually([&] { return FileExists(Temp / "up.txt"); }));
    exec.SetActive(false);
    EXPECT_FALSE(exec.Active());
    // SetActive(false) has already returned, but the quit event is still waited for before the
    // outcome is read.
    WaitWhileDispatching([&] { return quit; });
    const TExecOutcome outcome = exec.Outcome();
    EXPECT_TRUE(outcome.Ended);
    EXPECT_NE(outcome.ExitCode, 0u);
    EXPECT_FALSE(FileExists(Temp / "done.txt"));
}

TEST_F(ExecTest, SecondStartStopsTheFirst) {
    if (!StopRequestsCanReachChildren())
        GTEST_SKIP() << "no windows here, so no console window to close";
    int quits = 0;
    TtbExec exec;
    exec.Path = Child(Line({"window write ", Native("up.txt"), " yes sleep 60000 write ",
                            Native("first.txt"), " yes"}));
    exec.OutputFile = Output;
    exec.StillWait = false;
    exec.OnQuitProcess = [&](TtbExecThread&) { ++quits; };
    exec.Start();
    ASSERT_TRUE(Eventually([&] { return FileExists(Temp / "up.txt"); }));
    exec.Path = Child("print second");
    exec.StillWait = true;
    // The first child is still in its sleep and writes to the same output file, so it has to be
    // stopped before the second run can own that file.
    exec.Start();
    EXPECT_FALSE(FileExists(Temp / "first.txt"));
    EXPECT_THAT(OutputLines(Output), ElementsAre("second"));
    EXPECT_TRUE(exec.Outcome().Succeeded());
    // One quit event belongs to the stopped child and one to the second.
    WaitWhileDispatching([&] { return quits == 2; });
}

// --- A program started directly: arguments, current folder, merged output ---

TEST_F(ExecTest, ProgramRunsInItsFolderWithItsArgumentsAndBothStreamsInOrder) {
    // No command interpreter: '%', quotes and letters of any script pass as they are.
    const std::string folder = Temp / "J\u00fcrgen Caf\u00e9 %PATH% \u03a9\u03bc\u03ad\u03b3\u03b1";
    CreateFolder(folder);
    // Both streams go to one file, so "err" has to stand between the two printed lines. The exit
    // command ends the child with 3 before it gets to args, which is why a second run checks the
    // arguments.
    const TExecOutcome outcome = RunProgramAndWait(
        {VR_EXEC_CHILD,
         Child("print out error err print again cwd exit 3 args \"a b\" %PATH% \u00e9"), folder,
         Output});
    EXPECT_TRUE(outcome.Started);
    EXPECT_EQ(outcome.ExitCode, 3u);
    EXPECT_THAT(OutputLines(Output), ElementsAre("out", "err", "again", NativePath(folder)));
    EXPECT_TRUE(
        RunProgramAndWait({VR_EXEC_CHILD, Child("args \"a b\" %PATH% \u00e9"), folder, Output})
            .Succeeded());
    EXPECT_THAT(OutputLines(Output), ElementsAre("[a b]", "[%PATH%]", "[\u00e9]"));
}

struct StartFailureCase {
    const char* Program; // in the test's folder
    const char* Folder;  // likewise
};

// ExecTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ProgramStartTest : public ExecTest, public testing::WithParamInterface<StartFailureCase> {};

// A program that is missing, or a folder that is gone: not started, with
// the system's reason, and nothing of the program ran.
TEST_P(ProgramStartTest, AProgramThatCannotStartSaysWhy) {
    CreateFolder(Temp / "here");
    WriteFileBytes(Temp / "here\\notes.txt", "no program");
    // An empty Program stands for the real child program, which leaves the folder as the only
    // cause of failure.
    const std::string program = GetParam().Program[0] ? Temp / GetParam().Program : VR_EXEC_CHILD;
    const TExecOutcome outcome =
        RunProgramAndWait({program, Line({"\"", program, "\" write ", Native("ran.txt"), " yes"}),
                           Temp / GetParam().Folder, Output});
    EXPECT_FALSE(outcome.Started);
    EXPECT_EQ(outcome.Failure, TStartFailure::Program);
    EXPECT_FALSE(outcome.FailureText.empty());
    EXPECT_FALSE(FileExists(Temp / "ran.txt"));
}

// In order: a program that does not exist, a text file that exists but cannot be run, and a
// working program with a missing folder.
INSTANTIATE_TEST_SUITE_P(Cases, ProgramStartTest,
                         testing::Values(StartFailureCase{"Bin\\dcc32.exe", "here"},
                                         StartFailureCase{"here\\notes.txt", "here"},
                                         StartFailureCase{"", "gone"}));

TEST_F(ExecTest, AnOutputFileThatCannotBeMadeIsTheStartFailure) {
    // Program and folder are both usable here, so the failure can come only from the output path,
    // whose folder does not exist.
    const TExecOutcome outcome =
        RunProgramAndWait({VR_EXEC_CHILD, Child("print x"), Temp.Path(), Temp / "gone\\log.txt"});
    EXPECT_FALSE(outcome.Started);
    EXPECT_EQ(outcome.Failure, TStartFailure::RedirectionFile);
    EXPECT_THAT(outcome.FailureText, HasSubstr("log.txt"));
}

} // namespace
