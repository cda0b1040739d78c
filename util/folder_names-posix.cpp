#include "util/folder_names.h"

#include "util/posix/upcase_table.h"

#include <cstddef>

namespace {

// A byte that begins no UTF-8 character stands for itself, apart from every
// character.
constexpr char32_t NotUtf8 = 0x110000;

char32_t Upcase(char32_t character) {
    return character > 0xFFFF ? character : WindowsUpcase(static_cast<char16_t>(character));
}

// The character at `at`, moving `at` past it: a code point, or NotUtf8 plus
// the byte for a byte that begins none (a stray or cut sequence, an overlong
// form, a surrogate, beyond U+10FFFF).
char32_t NextCharacter(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length == 0 || lead > 0xF4 || at + length - 1 > text.size())
        return NotUtf8 + lead;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 0; i + 1 < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return NotUtf8 + lead;
        code = code << 6 | (next & 0x3F);
    }
    if (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
        return NotUtf8 + lead;
    at += length - 1;
    return code;
}

} // namespace

bool SameFolderName(std::string_view a, std::string_view b) {
    std::size_t atA = 0;
    std::size_t atB = 0;
    while (atA < a.size() && atB < b.size())
        if (Upcase(NextCharacter(a, atA)) != Upcase(NextCharacter(b, atB)))
            return false;
    return atA == a.size() && atB == b.size();
}
