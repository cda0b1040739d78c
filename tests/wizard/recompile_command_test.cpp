// The recompile program's one command line, read alike by both builds; and
// the box that ends a start without a console.

#include "wizard/console_host.h"
#include "wizard/recompile_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TAction = TRecompileCommand::TAction;

// Checks how a command line is read and how a start without a console words its ending. A table
// row holds the arguments and the expected result, and one parameterized test reads the arguments
// and compares field by field. Rows are filled by position, so the order of the fields matters;
// the two flags come last and default to false, so that most rows can leave them out. The box
// tests build lines in memory and compare the text.
struct CommandCase {
    std::vector<std::string> Arguments; // after the program's name
    TAction Action;
    std::string Language;   // Run
    std::string UsageError; // UsageError
    bool Quiet = false;
    bool Targets = false;
};

// Has no members of its own: it ties the row type to the suite name that TEST_P and the
// instantiation below share.
class RecompileCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(RecompileCommandTest, ReadsTheSameInBothBuilds) {
    const CommandCase& c = GetParam();
    // A copy, because the row is const and argv needs pointers to writable characters. The
    // pointers lead into these strings, so the vector must stay unchanged until the command is
    // read.
    std::vector<std::string> arguments = c.Arguments;
    std::vector<char*> argv{const_cast<char*>("/opt/lib/recompile")};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    const TRecompileCommand command = ReadRecompileCommand(argv, "recompile.exe");
    EXPECT_EQ(command.Action, c.Action);
    // Compared for all rows, unlike the error text: a usage error must leave the language empty
    // even when "English" was given before the bad option.
    EXPECT_EQ(command.Language, c.Language);
    if (c.Action == TAction::UsageError) {
        EXPECT_EQ(command.UsageError, c.UsageError);
    }
    EXPECT_EQ(command.Quiet, c.Quiet);
    EXPECT_EQ(command.Targets.Given(), c.Targets);
    // The folder is cut from argv[0], and the name passed as second argument does not show up
    // here.
    EXPECT_EQ(command.ProgramName, "recompile");
}

// Shared by the rows that ask for a run without naming a language.
const char* const NoLanguage = "no LANGUAGE: name a folder under \"Res\", e.g. English";

// In "--quiet -- -Odd --check" the "--" ends the options: "-Odd" becomes the language and
// "--check" is a further operand, so the action is still a run. In "--all -- --quiet" the language
// is "--quiet" and Quiet stays false. Help wins over a bad option that follows it. The last flag
// is true for "--check --all", where the option itself was well formed, but false for "--ide x",
// whose value was turned down.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, RecompileCommandTest,
    testing::Values(
        CommandCase{{}, TAction::Window, "", ""},
        CommandCase{{"English"}, TAction::Run, "English", ""},
        // The language after "--", and a language that begins with "-".
        CommandCase{{"--", "English"}, TAction::Run, "English", ""},
        CommandCase{{"--quiet", "--", "-Odd", "--check"}, TAction::Run, "-Odd", "", true},
        // Options anywhere before "--"; further operands are ignored.
        CommandCase{{"English", "--quiet", "--all"}, TAction::Run, "English", "", true, true},
        CommandCase{{"English", "German"}, TAction::Run, "English", ""},
        CommandCase{{"--platform", "x64", "English"}, TAction::Run, "English", "", false, true},
        CommandCase{{"--check"}, TAction::Check, "", ""},
        CommandCase{{"--quiet", "--check"}, TAction::Check, "", "", true},
        CommandCase{{"--discard-journal"}, TAction::DiscardJournal, "", ""},
        CommandCase{{"English", "--help"}, TAction::Help, "", ""},
        CommandCase{{"-h", "--bogus"}, TAction::Help, "", ""},
        CommandCase{{"--version", "English"}, TAction::Version, "", ""},
        // Usage errors: never a run, never a language.
        CommandCase{{"English", "--check"}, TAction::UsageError, "", "--check takes no LANGUAGE"},
        CommandCase{{"--discard-journal", "--", "English"},
                    TAction::UsageError,
                    "",
                    "--discard-journal takes no LANGUAGE"},
        CommandCase{{"--check", "--all"},
                    TAction::UsageError,
                    "",
                    "--check takes no --all, --ide or --platform",
                    false,
                    true},
        CommandCase{{"--check", "--discard-journal"},
                    TAction::UsageError,
                    "",
                    "--check and --discard-journal do not go together"},
        CommandCase{
            {"English", "--bogus"}, TAction::UsageError, "", "unrecognized option '--bogus'"},
        CommandCase{{"-x", "--", "English"}, TAction::UsageError, "", "unrecognized option '-x'"},
        CommandCase{{"--quiet"}, TAction::UsageError, "", NoLanguage, true},
        CommandCase{{"--all", "--", "--quiet"}, TAction::Run, "--quiet", "", false, true},
        CommandCase{{"--all"}, TAction::UsageError, "", NoLanguage, false, true},
        CommandCase{{"English", "--ide"}, TAction::UsageError, "", "--ide needs a value"},
        CommandCase{{"--quiet", "English", "--ide", "x"},
                    TAction::UsageError,
                    "",
                    "--ide x: give the IDEs' compiler numbers, e.g. --ide 29,37",
                    true},
        // "--quiet" counts wherever it stands before "--", also after what
        // ends the reading of options.
        CommandCase{{"English", "--bogus", "--quiet"},
                    TAction::UsageError,
                    "",
                    "unrecognized option '--bogus'",
                    true},
        CommandCase{{"English", "--ide", "x", "--quiet"},
                    TAction::UsageError,
                    "",
                    "--ide x: give the IDEs' compiler numbers, e.g. --ide 29,37",
                    true},
        CommandCase{{"--help", "--quiet"}, TAction::Help, "", "", true}));

// Can share the suite's name because the parameterized tests are registered under the
// "CommandLines/" prefix. The name in the hint keeps its ".exe", as argv[0] gave it.
TEST(RecompileCommandTest, UsageErrorNamesTheHelpOfTheProgram) {
    std::vector<char*> argv{const_cast<char*>("recompile.exe"), const_cast<char*>("-x")};
    EXPECT_EQ(UsageErrorText(ReadRecompileCommand(argv, "recompile.exe")),
              "unrecognized option '-x'\nTry 'recompile.exe --help' for more information.");
}

// A run over many targets writes more lines than a box can show on a screen.
TEST(EndingBoxTest, ShowsTheLastLinesAndSaysHowManyWereLeftOut) {
    std::vector<std::string> lines;
    // No lines give an empty text, without a heading about lines left out.
    EXPECT_EQ(EndingBoxText(lines), "");
    lines = {"FMXpvxd18.dpk compiled", "Done"};
    EXPECT_EQ(EndingBoxText(lines), "FMXpvxd18.dpk compiled\r\nDone");
    lines.clear();
    for (std::size_t line = 1; line <= EndingBoxLines + 2; ++line)
        lines.push_back("line " + std::to_string(line));
    const std::string text = EndingBoxText(lines);
    EXPECT_TRUE(text.starts_with("(2 earlier lines left out)\r\nline 3\r\n")) << text;
    // The text ends with the last line itself, with no line break after it.
    EXPECT_TRUE(text.ends_with("\r\nline " + std::to_string(EndingBoxLines + 2))) << text;
}

// The three kinds of output go through different calls but must land in one list in call order: a
// plain message unchanged, a warning with "Warning: " before it, and the ending error with the
// program's name.
TEST(EndingBoxTest, KeepsWhatTheConsoleWouldShowInItsOrder) {
    TEndingLinesHost host;
    host.AddMessage("FMXpvxd18.dpk not compiled!");
    host.ShowWarning("Failed: 1 of 1 package not compiled");
    host.ShowEndingError("Cannot write recompile.log");
    EXPECT_EQ(host.Lines(),
              (std::vector<std::string>{"FMXpvxd18.dpk not compiled!",
                                        "Warning: Failed: 1 of 1 package not compiled",
                                        "recompile: Cannot write recompile.log"}));
}

} // namespace
