/*
 * Writes to recompile.log in a temporary folder and compares the whole text of the file. WriteLog
 * adds one entry at a time, AppendCompileLog adds the lines of log.txt to the end of the same log,
 * and both are checked for CRLF line ends and for raising EFileError when a file cannot be used.
 */
#include "engine/run_log.h"
#include "tests/support/temp_folder.h"
#include "util/errors.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

class RunLogTest : public testing::Test {
  protected:
    TempFolder Dir;
};

TEST_F(RunLogTest, WriteLogCreatesTheLogAndAddsEachLineAtItsEnd) {
    WriteLog(Dir.WorkDir(), "first");
    EXPECT_EQ(Dir.Read("recompile.log"), "first\r\n");
    WriteLog(Dir.WorkDir(), "second");
    WriteLog(Dir.WorkDir(), "");
    EXPECT_EQ(Dir.Read("recompile.log"), "first\r\nsecond\r\n\r\n");
}

TEST_F(RunLogTest, WriteLogKeepsNoHandleOpenBetweenCalls) {
    // On Windows an open handle would keep the file from being deleted.
    WriteLog(Dir.WorkDir(), "old run");
    ASSERT_TRUE(std::filesystem::remove(Dir.Path("recompile.log")));
    WriteLog(Dir.WorkDir(), "new run");
    // Where a file can be removed while open, a kept handle would go on writing to the removed
    // one, and no new log would appear here.
    EXPECT_EQ(Dir.Read("recompile.log"), "new run\r\n");
}

TEST_F(RunLogTest, LineBreaksInsideALineBecomeSeveralCrLfLines) {
    // CR LF counts as one break, and so does a lone LF or a lone CR.
    WriteLog(Dir.WorkDir(), "cd /d \"C:\\x\\\"\r\n\"C:\\IDE\\Bin\\dcc32.exe\" a.dpk");
    WriteLog(Dir.WorkDir(), "lf\nalone\rcr");
    EXPECT_EQ(Dir.Read("recompile.log"),
              "cd /d \"C:\\x\\\"\r\n\"C:\\IDE\\Bin\\dcc32.exe\" a.dpk\r\nlf\r\nalone\r\ncr\r\n");
}

TEST_F(RunLogTest, WriteLogFollowsTheLinesOfALogThatIsAlreadyThere) {
    Dir.Write("recompile.log", "earlier\r\n");
    WriteLog(Dir.WorkDir(), "header");
    EXPECT_EQ(Dir.Read("recompile.log"), "earlier\r\nheader\r\n");
}

TEST_F(RunLogTest, WriteLogThatCannotWriteRaisesAFileError) {
    // A folder with the log's name makes opening the file fail.
    Dir.MakeFolder("recompile.log");
    EXPECT_THROW(WriteLog(Dir.WorkDir(), "line"), EFileError);
}

TEST_F(RunLogTest, AppendCompileLogAddsEveryLineWithCrLfAndLeavesLogTxt) {
    const std::string output = "unix\nmac\rdos\r\nlast without end";
    Dir.Write("log.txt", output);
    WriteLog(Dir.WorkDir(), " Adding compile log");
    AppendCompileLog(Dir.WorkDir());
    EXPECT_EQ(Dir.Read("recompile.log"),
              " Adding compile log\r\nunix\r\nmac\r\ndos\r\nlast without end\r\n");
    EXPECT_EQ(Dir.Read("log.txt"), output);
}

TEST_F(RunLogTest, AppendCompileLogKeepsEmptyLinesButAddsNoneAtTheEnd) {
    // Two breaks follow b: the first ends its line, the second ends an empty line, and nothing
    // more is added after that.
    Dir.Write("log.txt", "a\r\n\r\nb\n\n");
    AppendCompileLog(Dir.WorkDir());
    EXPECT_EQ(Dir.Read("recompile.log"), "a\r\n\r\nb\r\n\r\n");
}

TEST_F(RunLogTest, AppendCompileLogWithoutLogTxtRaisesAndLeavesTheRunLog) {
    WriteLog(Dir.WorkDir(), "header");
    EXPECT_THROW(AppendCompileLog(Dir.WorkDir()), EFileError);
    EXPECT_EQ(Dir.Read("recompile.log"), "header\r\n");
}

} // namespace
