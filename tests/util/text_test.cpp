/*
 * Checks the ASCII text helpers and the path helpers against literal inputs and results. Most
 * tests walk a table of rows and name the failing row in the message, so one bad row does not hide
 * the next. The byte searches get texts shorter and longer than the block they look at, which
 * covers both the block loop and the tail behind it. No test shares state with another.
 */
#include "util/errors.h"
#include "util/path.h"
#include "util/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AsciiCase, FoldsOnlyTheLettersAToZ) {
    EXPECT_EQ(LowerCaseAscii("Known Packages\\PVX.BPL [1]"), "known packages\\pvx.bpl [1]");
    // Bytes above 127 are no letters here, whatever a locale would say of them.
    EXPECT_EQ(LowerCaseAscii("\xC0\xC9\xDE"), "\xC0\xC9\xDE");
    // The two bytes differ by 0x20, just as 'A' and 'a' do, so folding by that bit without a range
    // check would call them the same.
    EXPECT_FALSE(SameTextAscii("\xC0", "\xE0"));
    EXPECT_EQ(UpperAscii('z'), 'Z');
    // '{' is 0x7B, the byte after 'z'; a range one too wide would turn it into '['.
    EXPECT_EQ(UpperAscii('{'), '{');
}

TEST(AsciiCase, ComparesWholeTextsPrefixesAndSuffixes) {
    struct Case {
        std::string_view Text;
        std::string_view Other;
        bool Same, Starts, Ends;
    };
    // Starts and Ends ask whether Text begins or ends with Other, not the reverse: "bat" does not
    // end with "x.bat", which is longer.
    for (const Case& c : std::vector<Case>{
             {"RUN.BAT", "run.bat", true, true, true},
             {"run.bat", "run", false, true, false},
             {"run.bat", ".BAT", false, false, true},
             {"bat", "x.bat", false, false, false},
             {"", "", true, true, true},
             {"a@", "A`", false, false, false}, // '@' and '`' lie next to the letters
         }) {
        EXPECT_EQ(SameTextAscii(c.Text, c.Other), c.Same) << c.Text << " / " << c.Other;
        EXPECT_EQ(StartsWithTextAscii(c.Text, c.Other), c.Starts) << c.Text << " / " << c.Other;
        EXPECT_EQ(EndsWithTextAscii(c.Text, c.Other), c.Ends) << c.Text << " / " << c.Other;
    }
}

TEST(FindByteBelow, FindsTheFirstBelowTheLimitInAnyGroupOfEight) {
    struct Case {
        std::string_view Text;
        unsigned char Limit;
        std::size_t From;
        std::size_t Found;
    };
    constexpr std::size_t none = std::string_view::npos;
    // Found counts from the start of the text, not from From: with limit 0x21 the blank at 5 is
    // found from 0, and from 6 the next one at 10. The limit itself is not below the limit, so
    // 0x20 passes a limit of 0x20. A start beyond the end finds nothing.
    for (const Case& c : std::vector<Case>{
             {"", 0x20, 0, none},
             {"plain text of more than eight bytes", 0x21, 0, 5},
             {"plain text of more than eight bytes", 0x21, 6, 10},
             {"plaintext_ofmorethan_eightbytes\t", 0x20, 0, 31}, // in the tail after the groups
             {"plaintex\x01", 0x20, 0, 8},
             {"\x1F\x20\x20", 0x20, 1, none},
             // Bytes above 127, and a byte just above one below the limit, are not.
             {"\xFF\xFE\x80\x81\xC0\xE0\xF0\xF8", 0x20, 0, none},
             {"\xC1\x81\x20\x21\x1F\xFF\x80\x7F", 0x20, 0, 4},
             {"\x80\x7F\x80\x80\x80\x80\x80\x80\x80", 0x80, 0, 1},
             {"abc", 0x20, 5, none},
         }) {
        // Printed escaped, because control bytes and bytes above 127 would be unreadable in the
        // message.
        EXPECT_EQ(FindByteBelow(c.Text, c.Limit, c.From), c.Found)
            << ::testing::PrintToString(c.Text);
    }
}

// Sixteen bytes are looked at at a time, the rest one by one: either byte, at
// each place of texts shorter and longer than a vector, is found first.
TEST(FindEitherByte, FindsTheFirstOfTheTwoAtAnyPlace) {
    // Forty bytes without '<' or '>', so a hit can only be a byte placed below.
    const std::string letters = "abcdefgh12345678ijklmnop90123456qrstuvwx";
    constexpr std::size_t none = std::string_view::npos;
    // The sizes lie on both sides of one and two blocks of sixteen; 40 is two blocks and a tail of
    // eight.
    for (const std::size_t size : {0, 1, 15, 16, 17, 31, 32, 33, 40}) {
        const std::string filler = letters.substr(0, size);
        EXPECT_EQ(FindEitherByte(filler, '<', '>'), none) << size;
        for (std::size_t place = 0; place < size; ++place) {
            for (const char sought : {'<', '>'}) {
                std::string text = filler;
                text[place] = sought;
                EXPECT_EQ(FindEitherByte(text, '<', '>'), place) << size << " " << place;
                // Passed over when the search starts after it; a second one after it is found.
                EXPECT_EQ(FindEitherByte(text, '<', '>', place + 1), none) << size << " " << place;
                // At the last place there is no room for a second byte. The second is the other
                // one of the pair, so a search that went on with the first kind alone would miss
                // it.
                if (place + 1 < size) {
                    text[size - 1] = sought == '<' ? '>' : '<';
                    EXPECT_EQ(FindEitherByte(text, '<', '>', place + 1), size - 1)
                        << size << " " << place;
                }
            }
        }
    }
    // Bytes above 127 are compared as they are.
    EXPECT_EQ(FindEitherByte("abcdefghijklmnopq\xFFr\x80", '\x80', '\xFF'), 17);
    // A start beyond the end is allowed and finds nothing.
    EXPECT_EQ(FindEitherByte("abc", '<', '>', 5), none);
}

TEST(FindByteBelowOrNotAscii, FindsTheFirstBelowTheLimitOrAbove127InAnyGroupOfEight) {
    struct Case {
        std::string_view Text;
        std::size_t From;
        std::size_t Found;
    };
    constexpr std::size_t none = std::string_view::npos;
    // The two bytes of the accented letter, at 5 and 6, count one by one: a start at 6 still finds
    // the second, a start at 7 finds none. 0x7F is still ASCII and is passed over, so the row that
    // begins with it gives 8.
    for (const Case& c : std::vector<Case>{
             {"", 0, none},
             {"plain text of more than eight bytes", 0, none},
             {"plain text of more than eight bytes\x80", 0, 35}, // in the tail after the groups
             {"plaintex\x01", 0, 8},
             {"plain\xC3\xA9 text", 0, 5},
             {"plain\xC3\xA9 text", 6, 6},
             {"plain\xC3\xA9 text", 7, none},
             {"\x7F\x20\x7E\x21\x7F\x20\x7E\x21\xFF", 0, 8},
             {"\x20\x20\x20\x20\x20\x20\x20\x1F", 0, 7},
         }) {
        EXPECT_EQ(FindByteBelowOrNotAscii(c.Text, 0x20, c.From), c.Found)
            << ::testing::PrintToString(c.Text);
    }
}

TEST(StrToInt, TakesAWholeDecimalNumberWithAnOptionalPlus) {
    EXPECT_EQ(StrToInt("1251"), 1251);
    EXPECT_EQ(StrToInt("+18"), 18);
    EXPECT_EQ(StrToInt("-3"), -3);
    // A text is taken whole or refused: the 18 in "18x" is not used, a leading blank is not
    // skipped, and "99999999999", too large for 32 bits, fails with the same message as malformed
    // text.
    for (const char* text : {"", "+", "18x", " 18", "0x12", "++1", "99999999999"}) {
        try {
            StrToInt(text);
            // Notes the failure and goes on, so the remaining texts are still tried.
            ADD_FAILURE() << text;
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(SplitAt, KeepsEveryPieceEmptyOnesToo) {
    using Pieces = std::vector<std::string_view>;
    EXPECT_EQ(SplitAt("29,37", ','), (Pieces{"29", "37"}));
    // There is one piece more than there are separators: three commas give four pieces, the last
    // one empty.
    EXPECT_EQ(SplitAt("a,,b,", ','), (Pieces{"a", "", "b", ""}));
    // Even an empty text gives one piece, whereas SplitLines gives no line for it.
    EXPECT_EQ(SplitAt("", ','), (Pieces{""}));
    EXPECT_EQ(SplitAt("file\tC:\\x", '\t'), (Pieces{"file", "C:\\x"}));
}

TEST(SplitLines, EndsLinesAtCrLfOrCrLf) {
    struct TCase {
        std::string Text;
        std::vector<std::string_view> Lines;
    };
    // A line end closes a line and does not open another, so "a\r\n" is one line. CR followed by
    // LF is one end, but LF followed by CR is two. In the first of the longer texts CR is byte 15
    // and LF byte 16, so the pair straddles two blocks.
    const std::vector<TCase> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"\r", {""}},
        {"\n\r", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        // Line ends at the edges of the sixteen bytes looked at at once.
        {"0123456789abcde\r\nf", {"0123456789abcde", "f"}},
        {"0123456789abcdef\r", {"0123456789abcdef"}},
        {"0123456789abcdef\n\n0123456789abcdef", {"0123456789abcdef", "", "0123456789abcdef"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLineViews(c.Text), c.Lines) << "text: " << c.Text;
        EXPECT_EQ(SplitLines(c.Text), std::vector<std::string>(c.Lines.begin(), c.Lines.end()))
            << "text: " << c.Text;
    }
}

TEST(SplitLines, JoinedWithCrLfAfterEachLine) {
    // The line ends come out uniform: the second CR after b gives an empty line, and c gains an
    // end that it did not have.
    EXPECT_EQ(JoinLinesCrLf(SplitLines("a\nb\r\rc")), "a\r\nb\r\n\r\nc\r\n");
    EXPECT_EQ(JoinLinesCrLf({}), "");
}

TEST(PathParts, NamesSplitAtTheLastBackslashOrColon) {
    struct Case {
        std::string Path, Name, WithDcp;
    };
    // The extension is looked for in the name alone: the dot in "Lib.d\\pvx" belongs to the
    // folder, so ".dcp" is added and ".d" stays. Of several extensions the last is replaced.
    for (const Case& c : std::vector<Case>{
             {"C:\\Lib\\pvx.bpl", "pvx.bpl", "C:\\Lib\\pvx.dcp"},
             {"C:pvx", "pvx", "C:pvx.dcp"},
             {"Lib.d\\pvx", "pvx", "Lib.d\\pvx.dcp"},
             {"a/b.x", "a/b.x", "a/b.dcp"}, // a slash is no delimiter here
             {"pvx.tar.bpl", "pvx.tar.bpl", "pvx.tar.dcp"},
             {"", "", ".dcp"},
         }) {
        EXPECT_EQ(NamePart(c.Path), c.Name) << c.Path;
        EXPECT_EQ(ChangeExtension(c.Path, ".dcp"), c.WithDcp) << c.Path;
    }
}

TEST(PathParts, FoldersEndAtAnyDelimiterSlashesToo) {
    struct Case {
        std::string_view Path, Folder, Name;
    };
    // The folder keeps its delimiter, so folder and name put together give the path again.
    for (const Case& c : std::vector<Case>{{"/tmp/x\\ru\\s.tbc", "/tmp/x\\ru\\", "s.tbc"},
                                           {"C:\\Lib\\pvx.bpl", "C:\\Lib\\", "pvx.bpl"},
                                           {"/s.tbc", "/", "s.tbc"},
                                           {"C:s.tbc", "C:", "s.tbc"},
                                           {"s.tbc", "", "s.tbc"},
                                           {"", "", ""}}) {
        EXPECT_EQ(FolderPart(c.Path), c.Folder) << c.Path;
        EXPECT_EQ(NamePartAtAnyDelimiter(c.Path), c.Name) << c.Path;
    }
}

TEST(PathParts, JoinAddsABackslashUnlessTheFolderIsEmptyOrEndsInADelimiter) {
    EXPECT_EQ(JoinPath("C:\\Res", "a.tbc"), "C:\\Res\\a.tbc");
    EXPECT_EQ(JoinPath("C:\\", "a.tbc"), "C:\\a.tbc");
    EXPECT_EQ(JoinPath("/", "a.tbc"), "/a.tbc");
    // The added delimiter is a backslash even when the folder is written with slashes.
    EXPECT_EQ(JoinPath("/tmp/lib", "a.tbc"), "/tmp/lib\\a.tbc");
    // A backslash here would change the meaning from the drive's current folder to its root.
    EXPECT_EQ(JoinPath("C:", "a.tbc"), "C:a.tbc");
    EXPECT_EQ(JoinPath("", "a.tbc"), "a.tbc");
    // An empty name still gets the delimiter, which makes this a way to end a folder in one.
    EXPECT_EQ(JoinPath("C:\\Res", ""), "C:\\Res\\");
}

} // namespace
