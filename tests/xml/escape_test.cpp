/*
 * Checks the two text conversions behind attribute values: EscapeXML turns special characters into
 * decimal references and UnescapeXML turns such references back. Both are run from tables of
 * single cases, and EscapeXML also on long and grouped texts because its fast paths must agree
 * with the plain one. The last test joins the two and shows the one entity that does not survive
 * the round trip.
 */
#include "xml/tbxXML.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    std::string Text;
    std::string Escaped;
    friend void PrintTo(const EscapeCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.Text);
    }
};

class EscapeXMLTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeXMLTest, EscapesTheSpecialCharactersOnly) {
    EXPECT_EQ(EscapeXML(GetParam().Text), GetParam().Escaped);
}

// Long texts take another way through the escaper; the result must not change.
TEST_P(EscapeXMLTest, LongTextsGiveTheSameResult) {
    std::string text, escaped;
    for (int i = 0; i < 40; ++i) {
        // The underscore keeps the end of one copy from forming a reference with the start of the
        // next, and turns the empty case into a text of 40 characters.
        text += GetParam().Text + "_";
        escaped += GetParam().Escaped + "_";
    }
    EXPECT_EQ(EscapeXML(text), escaped);
}

// &quot; is the one entity taken as already escaped, and it needs its semicolon: a&quot;b&quot
// becomes a&#34;b&#38;quot. In &amp; the ampersand is escaped like any other. The text with a zero
// byte is given its length, since a plain literal would end there.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeXMLTest,
    ::testing::Values(EscapeCase{"", ""}, EscapeCase{"plain", "plain"},
                      EscapeCase{"a<b & \"c\"", "a&#60;b &#38; &#34;c&#34;"},
                      EscapeCase{"x>y", "x&#62;y"}, EscapeCase{"1\n2\r3", "1&#10;2&#13;3"},
                      EscapeCase{"&quot;", "&#34;"},
                      EscapeCase{"a&quot;b&quot", "a&#34;b&#38;quot"},
                      EscapeCase{"&amp;", "&#38;amp;"},
                      EscapeCase{"'\t\x01\x7f\x80\xff", "'\t\x01\x7f\x80\xff"},
                      EscapeCase{std::string("nul\0byte", 8), std::string("nul\0byte", 8)}));

// Texts are passed over sixteen bytes at a time, then eight, the last of each
// overlapping the ones before: each byte value, at each place of texts
// shorter and longer than those, is escaped as it is on its own (one byte
// takes no group).
TEST(EscapeXML, EveryByteAtEveryPlaceOfAGroup) {
    const std::string letters = "abcdefgh12345678ijklmnop90123456qrstuvwx";
    // The sizes lie on and around the group widths, so a text may fill its groups exactly or end
    // in a group that overlaps bytes already passed. A byte seen twice that way must still be
    // written once.
    for (const std::size_t size : {8, 15, 16, 17, 24, 31, 32, 33, 40}) {
        const std::string filler = letters.substr(0, size);
        for (int value = 0; value < 256; ++value) {
            const char c = static_cast<char>(value);
            for (std::size_t place = 0; place < filler.size(); ++place) {
                std::string text = filler;
                text[place] = c;
                // None of the filler characters needs escaping or completes &quot;, so the
                // expected text can be put together from the single byte's own result.
                const std::string expected = filler.substr(0, place) +
                                             EscapeXML(std::string(1, c)) +
                                             filler.substr(place + 1);
                ASSERT_EQ(EscapeXML(text), expected)
                    << "byte " << value << " at " << place << " of " << size;
            }
        }
    }
}

struct UnescapeCase {
    std::string Text;
    std::string Unescaped;
    friend void PrintTo(const UnescapeCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.Text);
    }
};

class UnescapeXMLTest : public ::testing::TestWithParam<UnescapeCase> {};

TEST_P(UnescapeXMLTest, ReplacesDecimalReferences) {
    EXPECT_EQ(UnescapeXML(GetParam().Text), GetParam().Unescaped);
}

// The number is cut to its low byte: 321 is 256 + 65 and gives A, and 2147483647 gives 0xff.
// Replaced text is not read again, so &#38;#60; stops at &#60;. An empty reference is passed over
// and the scan goes on, as &#;&#65; shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnescapeXMLTest,
    ::testing::Values(UnescapeCase{"", ""}, UnescapeCase{"&#60;b&#62;", "<b>"},
                      UnescapeCase{"&#38;#60;", "&#60;"}, // one pass only
                      UnescapeCase{"&lt;&amp;&quot;", "&lt;&amp;&quot;"},
                      UnescapeCase{"&#321;", "A"}, UnescapeCase{"&#0;", std::string(1, '\0')},
                      UnescapeCase{"&#2147483647;", "\xff"}, UnescapeCase{"&#007;", "\x07"},
                      UnescapeCase{"x&#34;", "x\""},
                      // No digits, or no semicolon: the text stays as it is.
                      UnescapeCase{"&#;", "&#;"}, UnescapeCase{"&#;&#65;", "&#;A"},
                      UnescapeCase{"&#65", "&#65"}, UnescapeCase{"a&#", "a&#"},
                      UnescapeCase{"&#6", "&#6"}, UnescapeCase{"&", "&"},
                      UnescapeCase{"&#65;&#66", "A&#66"}));

class UnescapeXMLErrorTest : public ::testing::TestWithParam<std::string> {};

TEST_P(UnescapeXMLErrorTest, RaisesAConversionErrorNamingTheDigits) {
    const std::string digits = GetParam();
    try {
        UnescapeXML("a&#" + digits + ";b");
        FAIL() << "no error for " << digits;
    } catch (const EConvertError& error) {
        EXPECT_NE(std::string(error.what()).find("'" + digits + "'"), std::string::npos)
            << error.what();
    }
}

// Everything up to the next semicolon counts as the number, so in a&#6&#60;b the digits are 6&#60
// and the inner &# does not start afresh. Signs, spaces and hexadecimal forms are refused, and
// 2147483648 is one above the largest number taken.
INSTANTIATE_TEST_SUITE_P(Cases, UnescapeXMLErrorTest,
                         ::testing::Values("x41", "2147483648", "99999999999999999999999999999",
                                           "-5", "+5", " 5", "5 ", "6&#60"));

TEST(UnescapeXML, ReferencesWithoutASemicolonCostLinearTime) {
    // Would take minutes if each "&#" searched the rest of the text again.
    std::string text;
    // The text has 600000 characters and no semicolon; searching to the end from each reference
    // would look at some 60 billion characters.
    for (int i = 0; i < 200000; ++i)
        text += "&#1";
    EXPECT_EQ(UnescapeXML(text), text);
}

TEST(EscapeXML, UnescapingGivesBackEveryTextButTheQuotEntity) {
    std::string all;
    for (int c = 0; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    // The text &#38; comes back unchanged because its ampersand is escaped first, giving
    // &#38;#38;, and one pass of unescaping undoes just that.
    for (const std::string& text : {all, all + all + "&#38;", std::string("&quot")})
        EXPECT_EQ(UnescapeXML(EscapeXML(text)), text);
    // &quot; is escaped to &#34;, the same as a quote character, so the entity comes back as the
    // character.
    EXPECT_EQ(UnescapeXML(EscapeXML("say &quot;hi&quot;")), "say \"hi\"");
}

} // namespace
