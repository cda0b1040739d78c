/*
 * Byte-wise helpers for text in 8-bit strings: ASCII case folding, strict integer reading,
 * splitting and joining of lines, hexadecimal and hash output, and searches that test several
 * bytes at once. The case-blind comparisons rest on LowerAscii, and line splitting on
 * FindEitherByte. Nothing is kept between calls. Functions that return views copy no bytes, so the
 * caller's text has to outlive their result.
 */
#include "util/text.h"

#include "util/byte_groups.h"
#include "util/errors.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

std::string LowerCaseAscii(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), LowerAscii);
    return lower;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool StartsWithTextAscii(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

bool EndsWithTextAscii(std::string_view text, std::string_view suffix) {
    // The size test has to come first: for a suffix longer than the text the subtraction would
    // wrap around and substr would throw.
    return text.size() >= suffix.size() &&
           SameTextAscii(text.substr(text.size() - suffix.size()), suffix);
}

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t length = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // A lead byte from F0 up opens a four-byte letter, which UTF-16 writes as a surrogate
        // pair. One letter each of one, two and four bytes gives 1 + 1 + 2 = 4.
        if ((byte & 0xC0) != 0x80) // each letter starts with a byte that continues none
            length += byte >= 0xF0 ? 2 : 1;
    }
    return length;
}

int StrToInt(std::string_view text) {
    // from_chars reads a minus sign but no plus, so one plus is taken off first.
    const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    int value = 0;
    const char* const end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // from_chars stops quietly at the first character it cannot use, so "12x" would pass as 12
    // without the test of stop.
    if (digits.empty() || error != std::errc() || stop != end)
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

std::vector<std::string_view> SplitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    const size_t size = text.size();
    size_t start = 0;
    while (start < size) {
        // npos is the largest size_t, so min turns "no line end left" into the end of the text.
        const size_t end = std::min(FindEitherByte(text, '\r', '\n', start), size);
        lines.push_back(text.substr(start, end - start));
        // CR LF counts as one line end: in "a\r\nb" end is 1 and start becomes 3. In "a\n\nb" the
        // second LF is found at start itself and gives an empty line.
        start = end + (end + 1 < size && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
    const std::vector<std::string_view> views = SplitLineViews(text);
    return {views.begin(), views.end()};
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        // When end is npos the count is larger than what remains, and substr cuts it to the rest.
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

std::string HexByte(char byte) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    // Without the cast a byte from 0x80 up could be negative and index outside the digits.
    const auto value = static_cast<unsigned char>(byte);
    return {digits[value >> 4], digits[value & 0xF]};
}

std::string Hex64(std::uint64_t number) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(number));
    return text;
}

std::string Counted(int count, std::string_view singular, std::string_view plural) {
    return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : bytes) {
        // FNV-1a mixes the byte in before it multiplies; the product wraps modulo 2^64. The cast
        // keeps a high byte from being sign-extended into the upper bits.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

namespace {

template <bool NotAsciiToo>
std::size_t FindSoughtByte(std::string_view text, unsigned char limit, std::size_t from) {
    // The group test tells only that a sought byte is somewhere in the group; the loop below finds
    // its exact place and also covers the tail.
    from = SkipGroupsWithout(text, from, [limit](std::uint64_t group) {
        return (MarkBelow(group, limit) | (NotAsciiToo ? group & EachHighBit : 0)) != 0;
    });
    for (; from < text.size(); ++from) {
        const auto byte = static_cast<unsigned char>(text[from]);
        if (byte < limit || (NotAsciiToo && byte >= 0x80))
            return from;
    }
    return std::string_view::npos;
}

} // namespace

std::size_t FindEitherByte(std::string_view text, char first, char second, std::size_t from) {
    const auto a = static_cast<unsigned char>(first);
    const auto b = static_cast<unsigned char>(second);
    TByteVector bytes;
    // The bound keeps each load inside the text; the last bytes, too few for a vector, are left to
    // the plain loop.
    for (; from + ByteVectorSize <= text.size(); from += ByteVectorSize) {
        LoadByteVector(text.data() + from, bytes);
        const auto marks = (bytes == a) | (bytes == b);
        if (AnyMarked(marks))
            return from + FirstMarked(marks);
    }
    for (; from < text.size(); ++from)
        if (text[from] == first || text[from] == second)
            return from;
    return std::string_view::npos;
}

std::size_t FindByteBelow(std::string_view text, unsigned char limit, std::size_t from) {
    return FindSoughtByte<false>(text, limit, from);
}

std::size_t FindByteBelowOrNotAscii(std::string_view text, unsigned char limit, std::size_t from) {
    return FindSoughtByte<true>(text, limit, from);
}
