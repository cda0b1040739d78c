#include "resconv/utf8.h"

std::size_t EncodeUtf8(std::u16string_view units, char* out) {
    char* const start = out;
    // All three bytes are written for every unit and the position moves on by
    // the unit's length: chosen without branches, as texts mix lengths.
    for (const char16_t unit : units) {
        const unsigned length = 1U + (unit >= 0x80) + (unit >= 0x800);
        const unsigned first = length == 1   ? unit
                               : length == 2 ? 0xC0U | (unit >> 6)
                                             : 0xE0U | (unit >> 12);
        const unsigned second = 0x80U | ((length == 2 ? unit : unit >> 6) & 0x3FU);
        out[0] = static_cast<char>(first);
        out[1] = static_cast<char>(second);
        out[2] = static_cast<char>(0x80U | (unit & 0x3FU));
        out += length;
    }
    return static_cast<std::size_t>(out - start);
}
