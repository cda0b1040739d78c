// The native decoders make a double-byte code page's row of pairs when its
// lead byte first leads one: a lead byte met first alone, before a zero
// byte or in the middle of a text gives what it gives once its row is made.

#include "resconv/posix/decoders.h"
#include "tests/resconv/codepage_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TCase = TCodePageCase;

class FirstMetRowTest : public testing::TestWithParam<TCase> {};

TEST_P(FirstMetRowTest, GivesWhatAMadeRowGives) {
    const TCase& c = GetParam();
    const auto decoder = MakeDecoder(c.CodePage);
    ASSERT_TRUE(decoder);
    std::string buffer;
    for (const char* when : {"rows made while decoding", "rows made before"}) {
        const auto decoded = decoder->Decode(c.Bytes, buffer);
        EXPECT_EQ(buffer.substr(0, decoded.Length), Utf8Of(c.Units)) << when;
    }
}

INSTANTIATE_TEST_SUITE_P(DoubleByteCodePages, FirstMetRowTest,
                         testing::Values(TCase{932, "\x82", u"\u30FB"},
                                         TCase{932, std::string("\x82\0\x82\xA0", 4),
                                               std::u16string(u"\u30FB\0\u3042", 3)},
                                         TCase{936, "ab\x81\x40\x81\x40\x81", u"ab\u4E02\u4E02?"},
                                         TCase{949, "\xB0\xA1\xB0\x41\xC9\xA1",
                                               u"\uAC00\uCE9A\uE000"},
                                         TCase{950, "\xA4\x40\xA4\x40\xA4", u"\u4E00\u4E00?"}));

} // namespace
