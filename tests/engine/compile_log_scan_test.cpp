/*
 * Feeds made-up compiler output to the log scan and checks what it reports, whether it counts the
 * compile as a success and which last line it keeps. The fixture writes the text to log.txt in a
 * temporary folder before scanning, and the recording host collects the messages, each prefixed
 * with the compiler's name.
 */
#include "engine/compile_action.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_folder.h"
#include "util/errors.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

class CompileLogScanTest : public testing::Test {
  protected:
    TempFolder Dir;
    RecordingEvents Host;

    // Returns only the verdict; a test that needs the last line calls ScanCompileLog itself.
    bool Scan(const std::string& output) {
        Dir.Write("log.txt", output);
        return ScanCompileLog(Dir.WorkDir(), "delphi18", Host).Clean;
    }
};

TEST_F(CompileLogScanTest, ShowsOnlyTheFirstErrorAndNothingAfterIt) {
    // The text mixes "\r\n", "\n" and a lone "\r", and each must end a line. The Fatal and Hint
    // lines come after the first error, so neither is reported.
    EXPECT_FALSE(Scan("a.pas(3) Warning: W1 unsafe\r\nb.pas(4) Error: E2003 x\n"
                      "b.pas(9) Fatal: F2613 y\rb.pas(12) Hint: H2164 z\r\n"));
    EXPECT_EQ(Host.Messages, (Lines{"delphi18 hint: a.pas(3) Warning: W1 unsafe",
                                    "delphi18 error: b.pas(4) Error: E2003 x"}));
    // The scan also removes the log it has read.
    EXPECT_FALSE(Dir.Exists("log.txt"));
}

TEST_F(CompileLogScanTest, WarningsAndHintsAloneCountAsSuccess) {
    EXPECT_TRUE(
        Scan("Embarcadero Delphi\r\nx.pas(1) Warning: W1\r\nx.pas(2) Hint: H1\r\n1 lines\r\n"));
    EXPECT_EQ(Host.Messages,
              (Lines{"delphi18 hint: x.pas(1) Warning: W1", "delphi18 hint: x.pas(2) Hint: H1"}));
}

// What a compiler that fails without an error line is reported by.
TEST_F(CompileLogScanTest, KeepsTheLastLineThatIsNotBlank) {
    // The final line holds a single blank and is passed over.
    Dir.Write("log.txt", "Embarcadero Delphi\r\nx.pas(1) Hint: H1\r\nOut of memory\r\n \r\n");
    EXPECT_EQ(ScanCompileLog(Dir.WorkDir(), "delphi18", Host).LastLine, "Out of memory");
}

TEST_F(CompileLogScanTest, TheWordsCountOnlyWithTheirLetterCase) {
    EXPECT_TRUE(Scan("error: lower\r\nFATAL: upper\r\nwarning: lower\r\n"));
    EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(CompileLogScanTest, AMissingOutputFileIsAFileError) {
    EXPECT_THROW(ScanCompileLog(Dir.WorkDir(), "delphi18", Host), EFileError);
}

} // namespace
