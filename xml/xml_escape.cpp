#include "xml/xml_escape.h"

#include "util/byte_groups.h"
#include "util/errors.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view QuotEntity = "&quot;";

// The reference a byte is written as, or empty when it stands for itself.
std::string_view ReferenceFor(char c) {
    switch (c) {
    case '\n':
        return "&#10;";
    case '\r':
        return "&#13;";
    case '"':
        return "&#34;";
    case '&':
        return "&#38;";
    case '<':
        return "&#60;";
    case '>':
        return "&#62;";
    default:
        return {};
    }
}

bool StartsQuotEntity(std::string_view text, std::size_t i) {
    return text.compare(i, QuotEntity.size(), QuotEntity) == 0;
}

// Which bytes are written as a reference, looked up once per byte.
constexpr std::array<bool, 256> SpecialBytes = [] {
    std::array<bool, 256> special{};
    for (const unsigned char c : std::string_view("\n\r\"&<>"))
        special[c] = true;
    return special;
}();

} // namespace

bool IsEscapedByte(char c) {
    return SpecialBytes[static_cast<unsigned char>(c)];
}

// Whether any of the bytes is special, told without looking at each: those
// below 0x0E (line feed and carriage return among them), then '"' and '&',
// which differ in one bit only, as '<' and '>' do. A group that passes is
// sorted out byte by byte.
bool MayHoldEscapedByte(std::uint64_t bytes) {
    static_assert(('&' & ~0x04) == '"' && ('>' & ~0x02) == '<');
    const std::uint64_t quoteOrAmpersand = (bytes & ~(EachByte * 0x04)) ^ (EachByte * '"');
    const std::uint64_t lessOrGreater = (bytes & ~(EachByte * 0x02)) ^ (EachByte * '<');
    return (MarkBelow(bytes, 0x0E) | MarkBelow(quoteOrAmpersand, 1) |
            MarkBelow(lessOrGreater, 1)) != 0;
}

namespace {

// MayHoldEscapedByte for sixteen bytes, exactly: a vector takes as many steps to
// tell the bytes themselves.
bool HasSpecialByteIn(const TByteVector& bytes) {
    constexpr unsigned char notBit2 = ~0x04;
    constexpr unsigned char notBit1 = ~0x02;
    return AnyMarked((bytes == '\n') | (bytes == '\r') | ((bytes & notBit2) == '"') |
                     ((bytes & notBit1) == '<'));
}

// Texts are mostly plain: sixteen bytes are passed over at a time while none
// is special, then eight (a short text, a text's end).
std::size_t NextSpecial(std::string_view text, std::size_t from) {
    from = SkipVectorsWithout(text, from, HasSpecialByteIn);
    from = SkipGroupsWithout(text, from, MayHoldEscapedByte);
    while (from < text.size() && !IsEscapedByte(text[from]))
        ++from;
    return from;
}

// Calls emit(piece) for the output of the text in order: runs of bytes that
// stand for themselves, and the reference for each special byte.
template <typename Emit> void ScanEscaped(std::string_view text, Emit&& emit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t special = NextSpecial(text, i);
        if (special > i)
            emit(text.substr(i, special - i));
        if (special == text.size())
            break;
        if (text[special] == '&' && StartsQuotEntity(text, special)) {
            emit(ReferenceFor('"'));
            i = special + QuotEntity.size();
        } else {
            emit(ReferenceFor(text[special]));
            i = special + 1;
        }
    }
}

// The decimal number of a character reference's digits, or -1 when they do not
// form one that fits a 32-bit integer.
std::int64_t DecimalValue(std::string_view digits) {
    if (digits.empty())
        return -1;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX)
            return -1;
    }
    return value;
}

template <typename Text> void AppendEscaped(Text& out, std::string_view text) {
    if (NextSpecial(text, 0) == text.size()) {
        out.append(text);
        return;
    }
    // Sized exactly first, so a long text with many special characters costs
    // at most one allocation.
    std::size_t length = 0;
    ScanEscaped(text, [&](std::string_view piece) { length += piece.size(); });
    out.reserve(out.size() + length);
    ScanEscaped(text, [&](std::string_view piece) { out.append(piece); });
}

} // namespace

void AppendEscapedXML(std::string& out, std::string_view text) {
    AppendEscaped(out, text);
}

void AppendEscapedXML(std::pmr::string& out, std::string_view text) {
    AppendEscaped(out, text);
}

std::string EscapeXML(std::string_view text) {
    std::string result;
    AppendEscapedXML(result, text);
    return result;
}

std::string UnescapeXML(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find("&#", i);
        // A reference needs "&#", at least one more character and a ';' after it.
        if (amp == std::string_view::npos || amp + 3 > text.size()) {
            result.append(text.substr(i));
            break;
        }
        result.append(text.substr(i, amp - i));
        const std::size_t semicolon = text.find(';', amp + 3);
        if (semicolon == std::string_view::npos) {
            // No reference can end anywhere further on.
            result.append(text.substr(amp));
            break;
        }
        if (text[amp + 2] == ';') {
            // "&#;" holds no digit: it stands for itself.
            result.push_back('&');
            i = amp + 1;
            continue;
        }
        const std::string_view digits = text.substr(amp + 2, semicolon - amp - 2);
        const std::int64_t value = DecimalValue(digits);
        if (value < 0)
            throw EConvertError("'" + std::string(digits) + "' is not a valid integer value");
        result.push_back(static_cast<char>(static_cast<unsigned char>(value % 256)));
        i = semicolon + 1;
    }
    return result;
}
