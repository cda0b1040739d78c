// The options that choose the targets, taken out of the command line.

#include "wizard/target_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OptionsCase {
    // The command line as typed, each option and each value an entry of its own unless they are
    // joined by "=".
    std::vector<std::string> Arguments; // after the program's name
    std::vector<std::string> Left;      // what the other options and the language see
    bool All;
    // Compiler numbers such as 29 or 37, in the order given, and not indexes into the IDE table.
    std::vector<int> Ides;
    std::vector<Platform> Platforms;
};

class TargetOptionsTest : public testing::TestWithParam<OptionsCase> {};

// The pointers lead into the caller's strings, so the vector passed in must outlive the result and
// must not be changed meanwhile. That is why it is taken by reference and why callers keep a local
// copy of the arguments.
std::vector<char*> Argv(std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>("recompile")};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    return argv;
}

TEST_P(TargetOptionsTest, AreTakenOutAndTheRestStays) {
    std::vector<std::string> arguments = GetParam().Arguments;
    std::vector<char*> argv = Argv(arguments);
    // The options are removed from argv itself, so what remains is read back from it. The first
    // entry is the program's name and is skipped.
    const TTargetOptions options = TakeTargetOptions(argv);
    std::vector<std::string> left(argv.begin() + 1, argv.end());
    EXPECT_EQ(left, GetParam().Left);
    EXPECT_EQ(options.AllIdes, GetParam().All);
    EXPECT_EQ(options.CompilerNumbers, GetParam().Ides);
    EXPECT_EQ(options.Platforms, GetParam().Platforms);
}

// Values come both after a space and after "=", in lists and alone, and "X64" counts as "x64". In
// the third case "--ide", "29,37" and "--platform=X64" go and just "English" is left. Options not
// known here, such as "-v", stay where they were.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetOptionsTest,
    testing::Values(OptionsCase{{"English"}, {"English"}, false, {}, {}},
                    OptionsCase{{"English", "--all"}, {"English"}, true, {}, {}},
                    OptionsCase{{"--ide", "29,37", "English", "--platform=X64"},
                                {"English"},
                                false,
                                {29, 37},
                                {Platform::X64}},
                    OptionsCase{{"--ide=18", "--platform", "x32,x64", "-v", "English"},
                                {"-v", "English"},
                                false,
                                {18},
                                {Platform::X32, Platform::X64}},
                    // After "--" everything is an operand: a language may be called so.
                    OptionsCase{{"--", "--all"}, {"--", "--all"}, false, {}, {}}));

// Each message repeats the option with a space before its value, so "--ide=29," is reported as
// "--ide 29,". The comma at its end promises another number and makes the value bad.
TEST(TargetOptionsErrorTest, AMissingOrBadValueIsAUsageErrorThatNamesIt) {
    const struct {
        std::vector<std::string> Arguments;
        const char* Message;
    } cases[] = {
        {{"English", "--ide"}, "--ide needs a value"},
        {{"--ide", "x", "English"}, "--ide x: give the IDEs' compiler numbers, e.g. --ide 29,37"},
        {{"--ide=29,", "English"}, "--ide 29,: give the IDEs' compiler numbers, e.g. --ide 29,37"},
        {{"--platform", "OSX32"},
         "--platform OSX32: give x32, x64 or both, e.g. --platform x32,x64"},
        {{"--all", "--ide", "29"}, "--all and --ide do not go together"},
    };
    for (const auto& test : cases) {
        std::vector<std::string> arguments = test.Arguments;
        std::vector<char*> argv = Argv(arguments);
        try {
            TakeTargetOptions(argv);
            // Reached when nothing was thrown; without it a bad command line that is accepted
            // would pass unnoticed.
            ADD_FAILURE() << "no error for " << test.Message;
        } catch (const ETargetOptionError& error) {
            EXPECT_EQ(error.Message(), test.Message);
        }
    }
}

} // namespace
