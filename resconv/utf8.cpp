#include "resconv/utf8.h"

#include <bit>

namespace {

// By the number of bytes after the first (0 to 2): the first byte's marker
// bits and how far the unit is shifted for it, and for the second byte.
constexpr unsigned char LeadMarker[] = {0x00, 0xC0, 0xE0};
constexpr unsigned char LeadShift[] = {0, 6, 12};
constexpr unsigned char SecondShift[] = {0, 0, 6};

// All three bytes are written for every unit and the position moves on by the
// unit's length: chosen by table, without branches, as texts mix lengths from
// unit to unit.
char* EncodeUnit(char16_t unit, char* out) {
    const unsigned following = (unit >= 0x80U) + (unit >= 0x800U);
    out[0] = static_cast<char>(LeadMarker[following] | (unit >> LeadShift[following]));
    out[1] = static_cast<char>(0x80U | ((unit >> SecondShift[following]) & 0x3FU));
    out[2] = static_cast<char>(0x80U | (unit & 0x3FU));
    return out + 1 + following;
}

constexpr std::size_t GroupSize = 4;

} // namespace

std::size_t EncodeUtf8(std::u16string_view units, char* out) {
    char* const start = out;
    std::size_t i = 0;
    // A group of units all below 0x80 (names, spaces, Latin letters) is copied
    // byte for byte; any other group is encoded unit by unit.
    for (; i + GroupSize <= units.size(); i += GroupSize) {
        if ((units[i] | units[i + 1] | units[i + 2] | units[i + 3]) < 0x80U) {
            for (std::size_t k = 0; k < GroupSize; ++k)
                out[k] = static_cast<char>(units[i + k]);
            out += GroupSize;
        } else {
            for (std::size_t k = 0; k < GroupSize; ++k)
                out = EncodeUnit(units[i + k], out);
        }
    }
    for (; i < units.size(); ++i)
        out = EncodeUnit(units[i], out);
    return static_cast<std::size_t>(out - start);
}

std::uint32_t PackUtf8(char16_t unit) {
    static_assert(std::endian::native == std::endian::little, "the length goes in the last byte");
    char bytes[4] = {};
    bytes[3] = static_cast<char>(EncodeUtf8(std::u16string_view(&unit, 1), bytes));
    std::uint32_t packed = 0;
    std::memcpy(&packed, bytes, sizeof packed);
    return packed;
}

char* RoomAtStart(std::string& buffer, std::size_t bytes) {
    if (buffer.size() < bytes)
        buffer.resize(bytes);
    return buffer.data();
}
