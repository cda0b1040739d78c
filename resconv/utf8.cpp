#include "resconv/utf8.h"

void AppendUtf8(std::u16string_view units, std::string& bytes) {
    // Sized for the longest result up front and cut afterwards, so that no byte
    // needs a capacity check.
    const std::size_t start = bytes.size();
    bytes.resize(start + units.size() * 3);
    char* out = bytes.data() + start;
    for (const char16_t unit : units) {
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
        } else if (unit < 0x800) {
            *out++ = static_cast<char>(0xC0 | (unit >> 6));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            *out++ = static_cast<char>(0xE0 | (unit >> 12));
            *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
}
