/*
 * Checks the encoding of UTF-16 units as UTF-8 and the lookup of code pages by name in a text
 * file. The encoding tests compare bytes, mostly through Utf8Of. The table tests first write a
 * file to a temporary folder, build the table from its path, then find lines by key and read their
 * numbers with CodePageOf.
 */
#include "resconv/codepagetable.h"
#include "resconv/utf8.h"
#include "tests/support/temp_folder.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Three bytes are the most one 16-bit unit needs, so the buffer is made that large and then cut to
// the length EncodeUtf8 returns: "A" gets three bytes and keeps one.
std::string Utf8Of(std::u16string_view units) {
    std::string bytes(units.size() * 3, '\0');
    bytes.resize(EncodeUtf8(units, bytes.data()));
    return bytes;
}

TEST(EncodeUtf8, EncodesEachUnitOnItsOwn) {
    EXPECT_EQ(Utf8Of(u"A\u00E9\u041F\u20AC"), "A\xC3\xA9\xD0\x9F\xE2\x82\xAC");
    EXPECT_EQ(Utf8Of(u"\u007F\u0080\u07FF\u0800\uFFFF"),
              "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF");
    // A surrogate pair becomes two three-byte sequences, not one four-byte one.
    EXPECT_EQ(Utf8Of(u"\U0001F600"), "\xED\xA0\xBD\xED\xB8\x80");
    // The lengths are given because a string built from the bare literal would end at the zero and
    // be empty.
    EXPECT_EQ(Utf8Of(std::u16string(u"\0", 1)), std::string("\0", 1));
}

// Units are taken four at a time: a unit of each length, at each place around
// such groups, is encoded as it is on its own.
TEST(EncodeUtf8, EachUnitAtEachPlaceOfAGroup) {
    for (const std::u16string unit : {u"\u00E9", u"\u20AC", u"\u007F", u"\u0080", u"\u0800"}) {
        for (std::size_t place = 0; place < 9; ++place) {
            std::u16string units(9, u'a');
            // The unit replaces an 'a', so the count stays nine and 8 - place letters follow it:
            // none when place is 8.
            units.replace(place, 1, unit);
            const std::string expected =
                std::string(place, 'a') + Utf8Of(unit) + std::string(8 - place, 'a');
            EXPECT_EQ(Utf8Of(units), expected) << place;
        }
    }
}

TEST(EncodeUtf8, WritesNoFurtherThanThreeBytesAUnit) {
    for (const std::u16string units : {u"a", u"\u00E9a", u"\u20ACa\u00E9", u"abcde\u20AC"}) {
        // The extra last byte is a sentinel. The encoder may write beyond its result, but not
        // beyond three bytes a unit: for "a" the '#' at index 3 must survive.
        std::string room(units.size() * 3 + 1, '#');
        EncodeUtf8(units, room.data());
        EXPECT_EQ(room.back(), '#');
    }
}

class CodePageTableTest : public testing::Test {
  protected:
    std::string WriteTable(const std::string& text) {
        Folder.Write("codepages.txt", text);
        return Folder.Path("codepages.txt").string();
    }

  private:
    TempFolder Folder;
};

// The code page of the line the key finds, or -1 when none does.
int CodePageFound(const TCodePageTable& table, std::string_view key) {
    const TCodePageLine* line = table.LineFor(key);
    return line ? CodePageOf(*line) : -1;
}

TEST_F(CodePageTableTest, FindsTheFirstLineOfTheKeyAsWindowsComparesNames) {
    const TCodePageTable table(WriteTable("\xEF\xBB\xBFrussian=1251\r\nGerman = 1252\n"
                                          "RUSSIAN=866\nThai\n=874\nempty=\nminus=-5\n"
                                          "\t\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD"
                                          "\xCE\xB9\xCE\xBA\xCE\xAC\t=\t1253 \n"));
    struct TCase {
        std::string Key;
        int CodePage;
    };
    // A key found with no number gives 0, one not found gives -1. Blanks around a name in the file
    // are dropped, but those in the key count, so "German " finds nothing. The Greek key differs
    // from its line in the case of the first letter.
    for (const auto& c : std::vector<TCase>{{"Russian", 1251},
                                            {"russian", 1251},
                                            {"GERMAN", 1252},
                                            {"thai", -1},
                                            {"", 874},
                                            {"empty", 0},
                                            {"minus", -5},
                                            {"french", -1},
                                            {"German ", -1},
                                            {"\xCE\xB5\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9"
                                             "\xCE\xBA\xCE\xAC",
                                             1253}}) {
        EXPECT_EQ(CodePageFound(table, c.Key), c.CodePage) << "key: " << c.Key;
    }
    // Eight lines are written but seven kept: "Thai" has no equals sign. The second Russian line
    // stays in the list although lookups stop at the first.
    ASSERT_EQ(table.Lines().size(), 7u);
    EXPECT_EQ(table.Lines()[1].Text, "German = 1252");
    EXPECT_EQ(table.Lines()[2].LineNumber, 3u);
    EXPECT_EQ(table.EarlierLineOfItsName(table.Lines()[2]), &table.Lines()[0]);
    EXPECT_EQ(table.EarlierLineOfItsName(table.Lines()[0]), nullptr);
}

TEST_F(CodePageTableTest, WithoutAnEmptyKeyLineTheEmptyKeyFindsNothing) {
    const TCodePageTable table(WriteTable("russian=1251\n"));
    EXPECT_EQ(table.LineFor(""), nullptr);
}

TEST_F(CodePageTableTest, NumberThatIsNoIntegerIsAnError) {
    const TCodePageTable table(WriteTable("a=12x\nb=1 251\nc=99999999999\n"));
    // Building the table accepts these lines; the error comes only when a line's number is read.
    // They show a trailing letter, an inner blank and a value too large for a 32-bit integer.
    for (const TCodePageLine& line : table.Lines()) {
        EXPECT_THROW(CodePageOf(line), EConvertError) << "line: " << line.Text;
    }
}

TEST_F(CodePageTableTest, MissingFileIsAFileError) {
    EXPECT_THROW(TCodePageTable("no such folder/codepages.txt"), EFileError);
}

} // namespace
