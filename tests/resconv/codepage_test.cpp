// The conversion as the Windows build gives it, checked in both builds: the
// native build must give the same units for the same bytes.

#include "resconv/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TCase {
    int CodePage;
    std::string Bytes;
    std::u16string Units;
};

class ToUtf16Test : public testing::TestWithParam<TCase> {};

TEST_P(ToUtf16Test, GivesTheWindowsUnits) {
    const TCase& c = GetParam();
    // The buffer is reused from text to text: what it held must not show.
    std::u16string units = u"held before, longer than any case";
    ASSERT_TRUE(ToUtf16(c.Bytes, c.CodePage, units));
    EXPECT_EQ(units, c.Units);
}

INSTANTIATE_TEST_SUITE_P(
    WindowsCodePages, ToUtf16Test,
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

TEST(ToUtf16, EmptyTextGivesNoUnits) {
    std::u16string units = u"held";
    ASSERT_TRUE(ToUtf16("", 1252, units));
    EXPECT_EQ(units, std::u16string());
}

TEST(ToUtf16, UnknownCodePageCannotBeConverted) {
    std::u16string units;
    EXPECT_FALSE(ToUtf16("abc", 12345, units));
}

} // namespace
