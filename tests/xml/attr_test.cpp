/*
 * Checks how GetAttr, SetAttr and AppendAttr work on AttrText, the one string in which an item
 * keeps its attributes as written. GetAttr searches that string and decodes decimal references in
 * the value it finds; SetAttr replaces a value in place or appends it, escaped, while AppendAttr
 * goes straight to appending. The tables fix the result for single texts, and the later tests
 * compare two routes to the same string or read back what was set. Writing AttrText directly lets
 * odd and broken texts be tried without loading a document.
 */
#include "xml/tbxXML.h"

#include <gtest/gtest.h>
#include <random>

namespace {

struct GetAttrCase {
    std::string AttrText;
    std::string Name;
    std::string Value;
    // GoogleTest finds this friend through its argument type and prints a failing case by its
    // attribute text, with quotes and control bytes made visible.
    friend void PrintTo(const GetAttrCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.AttrText);
    }
};

class GetAttrTest : public ::testing::TestWithParam<GetAttrCase> {};

TEST_P(GetAttrTest, FindsTheAttributeByPlainTextSearch) {
    TtbxXMLItem item;
    item.AttrText = GetParam().AttrText;
    EXPECT_EQ(item.GetAttr(GetParam().Name), GetParam().Value);
}

// Letter case does not matter, but =" must follow the name directly, so name = "copy" and
// name='copy' count as absent. Absent, unclosed and empty values all give an empty string, so a
// caller cannot tell them apart. In the last case the value of x holds a=&#34;, which is no match
// because an escaped quote is not a quote character; the search goes on to the real a and gives w.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetAttrTest,
    ::testing::Values(GetAttrCase{"name=\"copy\" from=\"a\"", "NAME", "copy"},
                      GetAttrCase{"name=\"copy\" from=\"a\"", "from", "a"},
                      GetAttrCase{"name=\"copy\" from=\"a\"", "rom", ""}, // no space before it
                      GetAttrCase{"name=\"copy\" from=\"a\"", "to", ""},
                      GetAttrCase{"name = \"copy\"", "name", ""},
                      GetAttrCase{"name='copy'", "name", ""},
                      GetAttrCase{"a=\"1\" a=\"2\"", "a", "1"}, // the first one counts
                      GetAttrCase{"a=\"unclosed", "a", ""}, GetAttrCase{"a=\"\"", "a", ""},
                      GetAttrCase{"t=\"&#60;b&#62; &lt;\"", "t", "<b> &lt;"},
                      GetAttrCase{"x=\"y a=&#34;z\" a=\"w\"", "a", "w"}));

TEST(GetAttr, AMalformedReferenceRaisesAndChangesNothing) {
    TtbxXMLItem item;
    // The number is above 2147483647, the largest one UnescapeXML accepts, so decoding raises
    // instead of giving a cut-off character.
    item.AttrText = "a=\"&#99999999999999;\"";
    EXPECT_THROW(item.GetAttr("a"), EConvertError);
    EXPECT_EQ(item.AttrText, "a=\"&#99999999999999;\"");
}

struct SetAttrCase {
    std::string AttrText;
    std::string Name;
    std::string Value;
    std::string Result;
    friend void PrintTo(const SetAttrCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.AttrText);
    }
};

class SetAttrTest : public ::testing::TestWithParam<SetAttrCase> {};

TEST_P(SetAttrTest, ReplacesInPlaceOrAppends) {
    TtbxXMLItem item;
    item.AttrText = GetParam().AttrText;
    item.SetAttr(GetParam().Name, GetParam().Value);
    // AttrText is a std::pmr::string, which has no comparison with std::string; the view bridges
    // the two.
    EXPECT_EQ(std::string_view(item.AttrText), GetParam().Result);
}

// A match is rewritten from its name to its closing quote, so the name takes the caller's
// spelling: NAME="a" becomes Name="x". Without a closing quote the rest of the text is replaced.
// Forms GetAttr does not find, such as a = "1", stay and the new attribute goes behind them. A
// space is put between attributes unless the text is empty or already ends in one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetAttrTest,
    ::testing::Values(SetAttrCase{"", "CodePage", "1251", "CodePage=\"1251\""},
                      SetAttrCase{"Name=\"a\"", "Text", "b", "Name=\"a\" Text=\"b\""},
                      SetAttrCase{"NAME=\"a\" b=\"c\"", "Name", "x", "Name=\"x\" b=\"c\""},
                      SetAttrCase{"a=\"1\" mid=\"2\" z=\"3\"", "MID", "",
                                  "a=\"1\" MID=\"\" z=\"3\""},
                      SetAttrCase{"a=\"1\" ", "b", "2", "a=\"1\" b=\"2\""},
                      SetAttrCase{"a = \"1\"", "a", "2", "a = \"1\" a=\"2\""},
                      SetAttrCase{"a='1'", "a", "2", "a='1' a=\"2\""},
                      SetAttrCase{"x=\"1\" a=\"unclosed", "a", "2", "x=\"1\" a=\"2\""},
                      SetAttrCase{"", "v", "a<b & \"c\"", "v=\"a&#60;b &#38; &#34;c&#34;\""},
                      SetAttrCase{"", "v", "&quot;", "v=\"&#34;\""}));

TEST(SetAttr, LongValuesAreEscapedAlike) {
    TtbxXMLItem item;
    const std::string value = "a<b & \"c\" and some more text to pass 32 characters";
    item.SetAttr("v", value);
    EXPECT_EQ(item.AttrText,
              "v=\"a&#60;b &#38; &#34;c&#34; and some more text to pass 32 characters\"");
}

// For an attribute the text does not hold, appending gives what setting gives,
// also with a value that is a view into the attribute text itself.
TEST(AppendAttr, GivesWhatSetAttrGivesForAnAbsentAttribute) {
    for (const std::string attrText : {"", "Name=\"a<b\"", "Name=\"a\" ", " k=\"1\""}) {
        for (const bool valueFromText : {false, true}) {
            TtbxXMLItem set;
            TtbxXMLItem appended;
            set.AttrText = appended.AttrText = attrText;
            const std::string value = "x & \"y\"";
            // The view points into the string that is about to grow, so the value must survive a
            // reallocation and must not pick up the text being appended. Name="a<b" has to gain
            // Text="Name=&#34;a&#60;b&#34;".
            set.SetAttr("Text", valueFromText ? std::string_view(set.AttrText) : value);
            appended.AppendAttr("Text",
                                valueFromText ? std::string_view(appended.AttrText) : value);
            EXPECT_EQ(appended.AttrText, set.AttrText) << attrText;
        }
    }
}

// A value said to be plain is copied as it stands: for one that holds no byte
// escaping changes, what escaping gives; also as a view into the attribute text.
TEST(AppendAttr, APlainValueGivesWhatEscapingGives) {
    // Up to the first quote: the part of the attribute text that is plain.
    const auto plainPart = [](const std::pmr::string& attrText) {
        // For Name="ab" this gives Name=, still a view into the same buffer. Without a quote, find
        // gives npos and substr takes the whole text.
        return std::string_view(attrText).substr(0, attrText.find('"'));
    };
    for (const std::string attrText : {"", "Name=\"ab\"", " k=\"1\""}) {
        for (const bool valueFromText : {false, true}) {
            TtbxXMLItem escaped;
            TtbxXMLItem plain;
            escaped.AttrText = plain.AttrText = attrText;
            // Apostrophes, equals signs and bytes above 127 are left alone by escaping, so both
            // routes must agree on them.
            const std::string value = "x = 'y' \xE4\xB8\x80";
            escaped.AppendAttr("Text", valueFromText ? plainPart(escaped.AttrText) : value);
            plain.AppendAttr("Text", valueFromText ? plainPart(plain.AttrText) : value,
                             TAttrValue::Plain);
            EXPECT_EQ(plain.AttrText, escaped.AttrText) << attrText;
        }
    }
}

// Every byte string without "&quot;" comes back as it was set, whatever
// stands around it.
TEST(SetAttr, GetAttrGivesBackWhatWasSet) {
    // A fixed seed gives the same values in each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    std::vector<std::string> values{"", "&#;", "&#38;", "\"", std::string(1, '\0')};
    std::string all;
    // The counter is an int because an unsigned char would wrap from 0 to 255 and the loop would
    // not end.
    for (int c = 255; c >= 0; --c)
        all.push_back(static_cast<char>(c));
    values.push_back(all);
    const std::string_view pieces = "&#;\"<>\r\n ax0123456789\xe4\xff";
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 69, so both short values and ones longer than 32 characters occur.
        std::string value(random() % 70, ' ');
        for (char& c : value)
            c = pieces[random() % pieces.size()];
        if (value.find("&quot;") == std::string::npos)
            values.push_back(value);
    }
    TtbxXMLItem item;
    item.AttrText = "before=\"1\"";
    for (const std::string& value : values) {
        // The item is kept between rounds: from the second round on, Text stands between two
        // attributes and is replaced by a value of another length. The neighbours are read back to
        // show that no byte of them was touched.
        item.SetAttr("Text", value);
        item.SetAttr("After", "2");
        ASSERT_EQ(item.GetAttr("text"), value);
        ASSERT_EQ(item.GetAttr("before"), "1");
        ASSERT_EQ(item.GetAttr("after"), "2");
    }
}

} // namespace
