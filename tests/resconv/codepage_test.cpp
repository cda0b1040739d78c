// The conversion as the Windows build gives it, checked in both builds: the
// native build must give the same units for the same bytes, each unit encoded
// on its own.

#include "resconv/codepage.h"
#include "tests/resconv/codepage_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TCase = TCodePageCase;

class ToUtf8Test : public testing::TestWithParam<TCase> {};

TEST_P(ToUtf8Test, GivesTheWindowsUnits) {
    const TCase& c = GetParam();
    // The buffer is reused from text to text: what it held must not show.
    std::string buffer = "held before, longer than any case";
    const auto converted = ToUtf8(c.Bytes, c.CodePage, buffer);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->Bytes, Utf8Of(c.Units));
}

INSTANTIATE_TEST_SUITE_P(
    WindowsCodePages, ToUtf8Test,
    testing::Values(
        // Defined single bytes.
        TCase{1251, "\xCF\xF0\xE8", u"\u041F\u0440\u0438"}, TCase{1252, "\x80", u"\u20AC"},
        TCase{874, "\xA1", u"\u0E01"},
        // Single bytes a code page leaves undefined: the same number, or private use.
        TCase{1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
        TCase{874, "\xDB\xFF", u"\uF8C1\uF8C8"}, TCase{1253, "\xAA", u"\uF8F9"},
        TCase{1255, "\xCA\xD9", u"\u05BA\uF88D"}, TCase{1257, "\xA1", u"\uF8FC"},
        TCase{932, "\x80\xA0", u"\u0080\uF8F0"}, TCase{936, "\x80\xFF", u"\u20AC\uF8F5"},
        TCase{949, "\x80\xFF", u"\u0080\uF8F7"}, TCase{950, "\xFF", u"\uF8F8"},
        // Base letter and combining mark stay two characters.
        TCase{1258, "a\xEC", u"a\u0301"}, TCase{1255, "\xE0\xC8", u"\u05D0\u05B8"},
        // Valid pairs, user-defined areas included.
        TCase{932, "\x82\xA0", u"\u3042"}, TCase{932, "\xF0\x40", u"\uE000"},
        TCase{936, "\x81\x40", u"\u4E02"}, TCase{936, "\xA2\xAB\xAA\xA1", u"\uE766\uE000"},
        TCase{949, "\xB0\xA1\xB0\x41\xC9\xA1", u"\uAC00\uCE9A\uE000"},
        TCase{950, "\xA4\x40\xA1\x45\xF9\xF9", u"\u4E00\u2027\u2550"},
        TCase{950, "\x81\x40\xFA\x40", u"\uEEB8\uE000"},
        // Invalid pairs take both bytes; a lone lead byte, or one before a
        // zero byte, gives the default character.
        TCase{932, "\x81\x20x", u"\u30FBx"}, TCase{932, "a\x82", u"a\u30FB"},
        TCase{932, std::string("\x81\0A", 3), std::u16string(u"\u30FB\0A", 3)},
        TCase{936, "\x81\x7F", u"?"}, TCase{949, "\xA4", u"?"}, TCase{950, "\xA4", u"?"},
        TCase{950, "\x81\x30", u"?"}));

TEST(ToUtf8, EmptyTextGivesNoBytes) {
    std::string buffer = "held";
    const auto converted = ToUtf8("", 1252, buffer);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->Bytes, "");
}

TEST(ToUtf8, UnknownCodePageCannotBeConverted) {
    std::string buffer;
    EXPECT_FALSE(ToUtf8("abc", 12345, buffer));
}

// Bytes below 128 are copied eight at a time: a character of one or two
// bytes at each place around such groups is converted as it is on its own.
TEST(ToUtf8, EachCharacterAtEachPlaceOfAGroup) {
    const std::vector<TCase> characters{
        {1251, "\xCF", u"\u041F"}, {1252, "\x80", u"\u20AC"},    {932, "\x82\xA0", u"\u3042"},
        {932, "\xB1", u"\uFF71"},  {949, "\xB0\xA1", u"\uAC00"}, {950, "\xA4\x40", u"\u4E00"},
    };
    std::string buffer;
    for (const TCase& c : characters) {
        for (std::size_t place = 0; place <= 18; ++place) {
            std::string bytes(18, 'a');
            bytes.insert(place, c.Bytes);
            const std::string expected =
                std::string(place, 'a') + Utf8Of(c.Units) + std::string(18 - place, 'a');
            const auto converted = ToUtf8(bytes, c.CodePage, buffer);
            ASSERT_TRUE(converted);
            EXPECT_EQ(converted->Bytes, expected) << c.CodePage << " at " << place;
        }
    }
}

// A control character, or a byte escaping changes, at any place is told,
// whatever else the text holds: the converter looks for controls, and
// escapes, only where one may be.
TEST(ToUtf8, TellsWhereAControlOrAnEscapedByteMayStand) {
    struct TAround {
        int CodePage;
        std::string Character; // repeated around the control
    };
    std::string buffer;
    for (const TAround& c :
         std::vector<TAround>{{1251, "a"}, {1251, "\xE0"}, {932, "\x82\xA0"}, {949, "\xB0\xA1"}}) {
        // A control character, or a byte that escaping writes as a reference.
        for (const std::string notable : {"\x01", "\"", "&", "<", ">"}) {
            for (std::size_t place = 0; place <= 18; ++place) {
                std::string bytes;
                for (std::size_t i = 0; i <= 18; ++i)
                    bytes += i == place ? notable : c.Character;
                const auto converted = ToUtf8(bytes, c.CodePage, buffer);
                ASSERT_TRUE(converted);
                EXPECT_TRUE(converted->MayHoldControlsOrEscaped)
                    << c.CodePage << ": " << notable << " at " << place;
            }
        }
    }
}

} // namespace
