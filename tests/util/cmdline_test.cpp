/*
 * Runs SplitCommandLine over a table of command lines and compares the resulting parts, the
 * program name first.
 */
#include "util/cmdline.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
    const char* CommandLine;
    std::vector<std::string> Parts;
};

class SplitCommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(SplitCommandLineTest, SplitsAsAWindowsProgramDoes) {
    EXPECT_EQ(SplitCommandLine(GetParam().CommandLine), GetParam().Parts) << GetParam().CommandLine;
}

// In arguments, backslashes are special only before a quote: a\"b gives a"b, a\\"b c" gives a\b c
// because the pair becomes one and the quote opens, and a\\b keeps both. In the program name a
// backslash before a quote stays as it is, as in C:\a\"b c"\p.exe.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    testing::Values(CommandLineCase{"", {}}, CommandLineCase{"  prog  a\tb  ", {"prog", "a", "b"}},
                    CommandLineCase{"\"C:\\Program Files\\Bin\\dcc32.exe\" pkg.dpk",
                                    {"C:\\Program Files\\Bin\\dcc32.exe", "pkg.dpk"}},
                    CommandLineCase{"C:\\a\\\"b c\"\\p.exe x", {"C:\\a\\b c\\p.exe", "x"}},
                    CommandLineCase{"p -U\"C:\\Tee;;C:\\Macro\" -DTee",
                                    {"p", "-UC:\\Tee;;C:\\Macro", "-DTee"}},
                    CommandLineCase{"p \"\" a\\\\b", {"p", "", "a\\\\b"}},
                    CommandLineCase{"p a\\\"b a\\\\\"b c\"", {"p", "a\"b", "a\\b c"}},
                    CommandLineCase{"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
                    CommandLineCase{"p \"dir\\\\\" x", {"p", "dir\\", "x"}}));

} // namespace
