/*
 * Checks which texts FindXmlTextFault refuses, and where. It yields the first fault with its kind
 * and byte position, or nothing. Its second argument is true for a text whose UTF-8 must be
 * checked and false for one where only control characters matter. DescribeXmlTextFault is then
 * handed the same text and the fault, and puts the bytes concerned into words. Fixed cases settle
 * the limits of each kind, and the last test moves characters and faults through texts of several
 * lengths.
 */
#include "resconv/xml_text_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TKind = TXmlTextFault::TKind;

// Position is a zero-based byte offset to the start of the faulty sequence: in "ab\xE3\x81" it is
// 2, not the place where the sequence breaks off.
struct TFaultCase {
    std::string Text;
    TKind Kind;
    std::size_t Position;
    std::string Description;
};

TEST(FindXmlTextFault, NamesTheFirstFaultOfAUtf8SourcesText) {
    // Overlong forms are refused although they have the shape of a sequence: 0xC0 0xAF would
    // decode to 0x2F, which needs one byte. 0xF4 0x90 0x80 0x80 would be U+110000, past the last
    // code point. Surrogates and noncharacters have kinds of their own, since their bytes follow
    // the pattern but their code points are refused.
    for (const TFaultCase& c : std::vector<TFaultCase>{
             {"a\x01", TKind::ControlCharacter, 1, "XML cannot hold the control character 0x01"},
             {"\xFF\xFE", TKind::NotUtf8, 0, "the byte 0xFF is not UTF-8"},
             {"a\x80z", TKind::NotUtf8, 1, "the byte 0x80 is not UTF-8"},
             {"\xC0\xAF", TKind::NotUtf8, 0, "the bytes 0xC0 0xAF are not UTF-8"},
             {"\xC1\xBF", TKind::NotUtf8, 0, "the bytes 0xC1 0xBF are not UTF-8"},
             {"\xE0\x80\xAF", TKind::NotUtf8, 0, "the bytes 0xE0 0x80 0xAF are not UTF-8"},
             {"\xF0\x8F\xBF\xBF", TKind::NotUtf8, 0, "the bytes 0xF0 0x8F 0xBF 0xBF are not UTF-8"},
             {"\xF4\x90\x80\x80", TKind::NotUtf8, 0, "the bytes 0xF4 0x90 0x80 0x80 are not UTF-8"},
             {"\xF5\x80\x80\x80", TKind::NotUtf8, 0, "the bytes 0xF5 0x80 0x80 0x80 are not UTF-8"},
             {"\xF8\x88\x80\x80\x80", TKind::NotUtf8, 0, "the byte 0xF8 is not UTF-8"},
             // A sequence cut short, at the end or by a byte that continues none.
             {"ab\xE3\x81", TKind::NotUtf8, 2, "the bytes 0xE3 0x81 are not UTF-8"},
             {"\xE3\x81x", TKind::NotUtf8, 0, "the bytes 0xE3 0x81 are not UTF-8"},
             {"\xC3\xC3\xA9", TKind::NotUtf8, 0, "the byte 0xC3 is not UTF-8"},
             {"\xED\xA0\x80", TKind::Surrogate, 0,
              "the bytes 0xED 0xA0 0x80 are the surrogate U+D800"},
             {"\xED\xBF\xBF", TKind::Surrogate, 0,
              "the bytes 0xED 0xBF 0xBF are the surrogate U+DFFF"},
             // A surrogate pair encoded unit by unit stops at its first half.
             {"\xED\xA0\xBD\xED\xB8\x80", TKind::Surrogate, 0,
              "the bytes 0xED 0xA0 0xBD are the surrogate U+D83D"},
             {"x\xEF\xBF\xBE", TKind::Noncharacter, 1,
              "the bytes 0xEF 0xBF 0xBE are the noncharacter U+FFFE"},
             {"\xEF\xBF\xBF", TKind::Noncharacter, 0,
              "the bytes 0xEF 0xBF 0xBF are the noncharacter U+FFFF"},
             {"\xEF\xB7\x90", TKind::Noncharacter, 0,
              "the bytes 0xEF 0xB7 0x90 are the noncharacter U+FDD0"},
             {"\xEF\xB7\xAF", TKind::Noncharacter, 0,
              "the bytes 0xEF 0xB7 0xAF are the noncharacter U+FDEF"},
             {"\xF0\x9F\xBF\xBE", TKind::Noncharacter, 0,
              "the bytes 0xF0 0x9F 0xBF 0xBE are the noncharacter U+1FFFE"},
             {"\xF4\x8F\xBF\xBF", TKind::Noncharacter, 0,
              "the bytes 0xF4 0x8F 0xBF 0xBF are the noncharacter U+10FFFF"},
         }) {
        const auto fault = FindXmlTextFault(c.Text, true);
        // A missing fault must end the test here, as the lines below dereference it. PrintToString
        // keeps bytes that are not UTF-8 readable in the message.
        ASSERT_TRUE(fault) << ::testing::PrintToString(c.Text);
        EXPECT_EQ(fault->Kind, c.Kind) << ::testing::PrintToString(c.Text);
        EXPECT_EQ(fault->Position, c.Position) << ::testing::PrintToString(c.Text);
        EXPECT_EQ(DescribeXmlTextFault(c.Text, *fault), c.Description);
    }
}

TEST(FindXmlTextFault, TakesEveryCharacterXmlHolds) {
    // Most of these stand right beside a refused range: U+D7FF and U+E000 on either side of the
    // surrogates, U+FDCF and U+FDF0 around a block of noncharacters, U+FFFD just below U+FFFE. The
    // tab and 0x7F pass although they are control characters.
    for (const std::string text :
         {"plain\ttext", "\x7F", "\xC2\x80\xDF\xBF", "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80",
          "\xEF\xB7\x8F\xEF\xB7\xB0\xEF\xBF\xBD", "\xF0\x90\x80\x80\xF0\x9F\xBF\xBD",
          "\xF4\x8F\xBF\xBD", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}) {
        EXPECT_FALSE(FindXmlTextFault(text, true)) << ::testing::PrintToString(text);
    }
}

// A converted text is UTF-8 by its making: only its controls are looked for.
TEST(FindXmlTextFault, ChecksAConvertedTextForControlsOnly) {
    // Each of these sequences would be a fault with true: a byte that is not UTF-8, a surrogate
    // and a noncharacter.
    EXPECT_FALSE(FindXmlTextFault("\xFF\xED\xA0\x80\xEF\xBF\xBE", false));
    const auto fault = FindXmlTextFault("\xD0\x9F\x1B[0m", false);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Kind, TKind::ControlCharacter);
    // Position counts bytes, not characters: the one letter before the control takes two.
    EXPECT_EQ(fault->Position, 2U);
}

// Texts are looked at sixteen bytes at a time, the last sixteen over the
// ones before, and short texts among spaces: a character or a fault at each
// place of a short text, and around such groups, is found as it is on its own.
TEST(FindXmlTextFault, AtEachPlaceOfAGroup) {
    // The lengths fall below one group, just above one and above two. With 18 letters and two
    // inserted bytes the text has 20, so the last group starts at byte 4 and covers twelve bytes a
    // second time. A place equal to the length appends at the end.
    for (const std::size_t length : {5, 18, 37})
        for (std::size_t place = 0; place <= length; ++place) {
            // Sequences that lie close to refused ones, such as 0xED 0x9F 0xBF, must still pass
            // when a group boundary splits them.
            for (const std::string inserted : {"\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\t",
                                               "\xE0\xA0\x80", "\xEF\xBC\xA1", "\xED\x9F\xBF"}) {
                std::string text(length, 'a');
                text.insert(place, inserted);
                EXPECT_FALSE(FindXmlTextFault(text, true))
                    << length << " " << place << " " << inserted;
            }
            struct TInsertedFault {
                std::string Bytes;
                std::size_t Offset; // of the fault in them
            };
            // 0xC3 0xA9 0xA9 is a whole character followed by a stray continuation byte, so its
            // fault is at offset 2. The sequences cut short are ended by an 'a', or by the end of
            // the text at the last place.
            for (const TInsertedFault& inserted : std::vector<TInsertedFault>{
                     {"\x01", 0},
                     {"\x80", 0},
                     {"\xEF\xBF\xBE", 0},
                     {"\xE6\x97", 0},
                     {"\xC3", 0},
                     {"\xC3\xA9\xA9", 2},
                     {"\xC0\xAF", 0},
                     {"\xE6\x97\xA5\xA5", 3},
                     {"\xED\xA0\x80", 0},
                     {"\xE0\x80\x80", 0},
                     {"\xF4\x90\x80\x80", 0},
                 }) {
                std::string text(length, 'a');
                text.insert(place, inserted.Bytes);
                const auto fault = FindXmlTextFault(text, true);
                ASSERT_TRUE(fault)
                    << length << " " << place << " " << ::testing::PrintToString(inserted.Bytes);
                // Inserted at place 3, 0xC3 0xA9 0xA9 must be reported at 5, not at the character
                // before the stray byte.
                EXPECT_EQ(fault->Position, place + inserted.Offset);
            }
        }
}

} // namespace
