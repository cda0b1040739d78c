#include "resconv/xml_text_check.h"

#include "util/byte_groups.h"
#include "util/text.h"

#include <array>
#include <cstring>

namespace {

constexpr unsigned char FirstPrintable = 0x20;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The number of bytes a lead byte announces: 1 for a byte that begins no sequence.
std::size_t AnnouncedLength(unsigned char lead) {
    if (lead >= 0xC0 && lead < 0xE0)
        return 2;
    if (lead >= 0xE0 && lead < 0xF0)
        return 3;
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    return 1;
}

// The code point of a sequence of a lead byte and its continuation bytes.
char32_t CodePointOf(std::string_view sequence) {
    char32_t codePoint = static_cast<unsigned char>(sequence[0]) & (0x7F >> sequence.size());
    for (const char byte : sequence.substr(1))
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(byte) & 0x3F);
    return codePoint;
}

bool IsNoncharacter(char32_t codePoint) {
    return (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
}

// How a byte of a UTF-8 source's text is looked at, when a character starts there.
enum class TByteRole : unsigned char {
    Plain,
    Tab,
    Control,
    // Leads of the forms most texts are made of, which hold no surrogate,
    // noncharacter or overlong form whatever continuation bytes follow: two
    // bytes from U+0080 on, three from U+1000 to U+CFFF and U+E000 to U+EFFF.
    CommonLeadOfTwo,
    CommonLeadOfThree,
    OtherLead, // or no lead at all
};

constexpr std::array<TByteRole, 256> ByteRoles = [] {
    std::array<TByteRole, 256> roles{};
    for (unsigned byte = 0; byte < roles.size(); ++byte) {
        if (byte == '\t')
            roles[byte] = TByteRole::Tab;
        else if (byte < FirstPrintable)
            roles[byte] = TByteRole::Control;
        else if (byte < 0x80)
            roles[byte] = TByteRole::Plain;
        else if (byte >= 0xC2 && byte <= 0xDF)
            roles[byte] = TByteRole::CommonLeadOfTwo;
        else if ((byte >= 0xE1 && byte <= 0xEC) || byte == 0xEE)
            roles[byte] = TByteRole::CommonLeadOfThree;
        else
            roles[byte] = TByteRole::OtherLead;
    }
    return roles;
}();

// What the sequence that begins with a byte of 128 or above at `at` is, if
// not a character XML holds; `length` is set to its length.
std::optional<TXmlTextFault::TKind> CheckSequence(std::string_view text, std::size_t at,
                                                  std::size_t& length) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const std::size_t announced = AnnouncedLength(byteAt(at));
    length = 1;
    while (length < announced && at + length < text.size() && IsContinuation(byteAt(at + length)))
        ++length;
    using TKind = TXmlTextFault::TKind;
    if (announced == 1 || length < announced)
        return TKind::NotUtf8;
    const char32_t codePoint = CodePointOf(text.substr(at, length));
    constexpr char32_t smallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallestOfLength[length] || codePoint > 0x10FFFF)
        return TKind::NotUtf8;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        return TKind::Surrogate;
    if (IsNoncharacter(codePoint))
        return TKind::Noncharacter;
    return std::nullopt;
}

std::string BytesNamed(std::string_view bytes) {
    std::string named = bytes.size() == 1 ? "the byte" : "the bytes";
    for (const char byte : bytes)
        named += " 0x" + HexByte(byte);
    return named;
}

std::string CodePointNamed(std::string_view sequence) {
    const char32_t codePoint = CodePointOf(sequence);
    // Four digits at least, as many as the code point needs.
    int shift = 12;
    while (shift < 20 && (codePoint >> (shift + 4)) != 0)
        shift += 4;
    std::string digits;
    for (; shift >= 0; shift -= 4)
        digits += "0123456789ABCDEF"[(codePoint >> shift) & 0xF];
    return "U+" + digits;
}

std::optional<TXmlTextFault> FindControlCharacter(std::string_view text) {
    for (std::size_t at = FindByteBelow(text, FirstPrintable); at != std::string_view::npos;
         at = FindByteBelow(text, FirstPrintable, at + 1))
        if (text[at] != '\t')
            return TXmlTextFault{TXmlTextFault::TKind::ControlCharacter, at, 1};
    return std::nullopt;
}

// Whether the sixteen bytes at `at` are plain bytes (not even a tab) and
// parts of well-formed characters of the forms most texts are made of
// (TByteRole), told from them and the two bytes before them, which are there:
// a byte is a continuation byte exactly where the byte before it is a lead or
// the one before that a lead of three.
bool HoldsOnlyCommonCharactersAt(const char* at) {
    TByteVector bytes;
    TByteVector oneBefore;
    TByteVector twoBefore;
    LoadByteVector(at, bytes);
    LoadByteVector(at - 1, oneBefore);
    LoadByteVector(at - 2, twoBefore);
    const auto continuations = (bytes >= 0x80) & (bytes < 0xC0);
    const auto asked = (oneBefore >= 0xC0) | (twoBefore >= 0xE0);
    // C0 and C1, E0, ED and EF, F0 and above.
    const auto otherLeads =
        ((bytes & 0xFE) == 0xC0) | (bytes == 0xE0) | ((bytes & 0xFD) == 0xED) | (bytes >= 0xF0);
    return !AnyMarked((bytes < FirstPrintable) | otherLeads | (continuations ^ asked));
}

// Whether the text is made only of plain bytes (not even a tab) and
// well-formed characters of the forms most texts are made of (TByteRole),
// told sixteen bytes at a time: most texts are, and so hold no fault. Any
// other text is looked at character by character. Spaces stand in for the
// bytes before the text, and after a short one.
bool HoldsOnlyCommonCharacters(std::string_view text) {
    constexpr std::size_t before = 2;
    if (text.size() < ByteVectorSize + before) {
        std::array<char, before + 2 * ByteVectorSize> padded;
        padded.fill(' ');
        std::memcpy(padded.data() + before, text.data(), text.size());
        return HoldsOnlyCommonCharactersAt(padded.data() + before) &&
               HoldsOnlyCommonCharactersAt(padded.data() + before + ByteVectorSize);
    }
    std::array<char, before + ByteVectorSize> head;
    head.fill(' ');
    std::memcpy(head.data() + before, text.data(), ByteVectorSize);
    if (!HoldsOnlyCommonCharactersAt(head.data() + before))
        return false;
    std::size_t at = ByteVectorSize;
    for (; at + ByteVectorSize <= text.size(); at += ByteVectorSize)
        if (!HoldsOnlyCommonCharactersAt(text.data() + at))
            return false;
    // The last bytes within the last sixteen; the text ends with a character.
    const auto byteFromEnd = [&](std::size_t n) {
        return static_cast<unsigned char>(text[text.size() - n]);
    };
    return (at == text.size() ||
            HoldsOnlyCommonCharactersAt(text.data() + text.size() - ByteVectorSize)) &&
           byteFromEnd(1) < 0xC0 && byteFromEnd(2) < 0xE0;
}

// Each character is looked at once, a run of plain bytes at once.
std::optional<TXmlTextFault> FindUtf8Fault(std::string_view text) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t at = 0;
    while (at < text.size()) {
        switch (ByteRoles[byteAt(at)]) {
        case TByteRole::Plain:
            at = FindByteBelowOrNotAscii(text, FirstPrintable, at + 1);
            if (at == std::string_view::npos)
                return std::nullopt;
            continue;
        case TByteRole::Tab:
            ++at;
            continue;
        case TByteRole::Control:
            return TXmlTextFault{TXmlTextFault::TKind::ControlCharacter, at, 1};
        case TByteRole::CommonLeadOfTwo:
            if (at + 1 < text.size() && IsContinuation(byteAt(at + 1))) {
                at += 2;
                continue;
            }
            break;
        case TByteRole::CommonLeadOfThree:
            if (at + 2 < text.size() && IsContinuation(byteAt(at + 1)) &&
                IsContinuation(byteAt(at + 2))) {
                at += 3;
                continue;
            }
            break;
        case TByteRole::OtherLead:
            break;
        }
        std::size_t length = 0;
        if (const auto kind = CheckSequence(text, at, length))
            return TXmlTextFault{*kind, at, length};
        at += length;
    }
    return std::nullopt;
}

} // namespace

std::optional<TXmlTextFault> FindXmlTextFault(std::string_view text, bool fromUtf8Source) {
    if (!fromUtf8Source)
        return FindControlCharacter(text);
    return HoldsOnlyCommonCharacters(text) ? std::nullopt : FindUtf8Fault(text);
}

std::string DescribeXmlTextFault(std::string_view text, const TXmlTextFault& fault) {
    const std::string_view bytes = text.substr(fault.Position, fault.Length);
    switch (fault.Kind) {
    case TXmlTextFault::TKind::ControlCharacter:
        return "XML cannot hold the control character 0x" + HexByte(bytes[0]);
    case TXmlTextFault::TKind::NotUtf8:
        return BytesNamed(bytes) + (bytes.size() == 1 ? " is" : " are") + " not UTF-8";
    case TXmlTextFault::TKind::Surrogate:
        return BytesNamed(bytes) + " are the surrogate " + CodePointNamed(bytes);
    case TXmlTextFault::TKind::Noncharacter:
        return BytesNamed(bytes) + " are the noncharacter " + CodePointNamed(bytes);
    }
    return {};
}
