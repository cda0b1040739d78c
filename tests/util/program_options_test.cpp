// Command lines of the native console programs, read by GNU conventions.

#include "util/program_options.h"

#include <gtest/gtest.h>

namespace {

using TRequest = TProgramOptions::TRequest;
using Words = std::vector<std::string>;

// The pointers in argv lead into `words`, which outlives the call. No null follows the last one,
// so the reader must go by the count.
TProgramOptions Read(const Words& words, const Words& programOptions = {}) {
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    return ReadProgramOptions(static_cast<int>(argv.size()), argv.data(), "tool", programOptions);
}

// "--" ends the options once: a second one is an operand, and so is "-" alone. Words before the
// deciding option stay operands, as in "a -h", and what follows it changes nothing. Short options
// are not joined ("-hx"), nor long ones completed from their beginning ("--vers").
TEST(ProgramOptionsTest, FirstOptionDecidesAndOperandsKeepTheirOrder) {
    const struct {
        Words Argv;
        TRequest Request;
        Words Operands;
        const char* UnknownOption;
    } cases[] = {
        {{"tool", "table.txt", "German"}, TRequest::Run, {"table.txt", "German"}, ""},
        {{"tool", "-"}, TRequest::Run, {"-"}, ""},
        {{"tool", "--", "--help", "-x"}, TRequest::Run, {"--help", "-x"}, ""},
        {{"tool", "a", "--", "--", "-b"}, TRequest::Run, {"a", "--", "-b"}, ""},
        {{"tool", "a", "-h"}, TRequest::Help, {"a"}, ""},
        {{"tool", "--help", "-x"}, TRequest::Help, {}, ""},
        {{"tool", "--version", "--help"}, TRequest::Version, {}, ""},
        {{"tool", "-x", "--help"}, TRequest::UnknownOption, {}, "-x"},
        {{"tool", "--help=all"}, TRequest::UnknownOption, {}, "--help=all"},
        {{"tool", "-hx"}, TRequest::UnknownOption, {}, "-hx"},
        {{"tool", "--vers"}, TRequest::UnknownOption, {}, "--vers"},
    };
    for (const auto& c : cases) {
        const TProgramOptions options = Read(c.Argv);
        // Each case needs at least two words, since Argv[1] names it in a failure.
        EXPECT_EQ(options.Request, c.Request) << c.Argv[1];
        EXPECT_EQ(options.Operands, c.Operands) << c.Argv[1];
        EXPECT_EQ(options.UnknownOption, c.UnknownOption) << c.Argv[1];
    }
}

TEST(ProgramOptionsTest, AProgramsOwnOptionsAreTakenAnywhereBeforeTheEnd) {
    const Words own = {"--discard-journal", "--quiet"};
    const TProgramOptions both = Read({"tool", "--quiet", "x", "--discard-journal"}, own);
    // Kept in the order of the command line, not of `own`, and without deciding the request: a
    // later --help still does.
    EXPECT_EQ(both.ProgramOptions, (Words{"--quiet", "--discard-journal"}));
    EXPECT_EQ(both.Request, TRequest::Run);
    EXPECT_EQ(both.Operands, Words{"x"});
    EXPECT_EQ(Read({"tool", "--help", "--discard-journal"}, own).Request, TRequest::Help);
    EXPECT_EQ(Read({"tool", "--discard-journal", "--help"}, own).Request, TRequest::Help);
    EXPECT_EQ(Read({"tool", "--", "--discard-journal"}, own).Operands, Words{"--discard-journal"});
    EXPECT_TRUE(Read({"tool", "--", "--discard-journal"}, own).ProgramOptions.empty());
    // The same option is unknown to a program that does not list it.
    EXPECT_EQ(Read({"tool", "--discard-journal"}).Request, TRequest::UnknownOption);
}

TEST(ProgramOptionsTest, ProgramNameIsTheFileNameItWasStartedBy) {
    EXPECT_EQ(Read({"/usr/local/bin/resconv"}).ProgramName, "resconv");
    EXPECT_EQ(Read({"./rebuild"}).ProgramName, "rebuild");
    // An empty name and, below, no words at all with a null argv both give the fallback "tool".
    EXPECT_EQ(Read({""}).ProgramName, "tool");
    EXPECT_EQ(ReadProgramOptions(0, nullptr, "tool").ProgramName, "tool");
}

TEST(ProgramOptionsTest, UnknownOptionTextNamesTheOptionAndTheHelp) {
    // The folder part, bin/, is left out of both lines.
    EXPECT_EQ(UnknownOptionText(Read({"bin/tool", "-x"})),
              "tool: unrecognized option '-x'\nTry 'tool --help' for more information.\n");
}

} // namespace
