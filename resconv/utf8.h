#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The byte-order mark that begins a UTF-8 source or table.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// UTF-8 for UTF-16 units, each unit encoded on its own in one to three bytes
// (a surrogate too), as the resource files have always been written.
// Writes them at `out`, which has room for three bytes a unit, and returns
// how many bytes they took; the rest of the room may be overwritten.
std::size_t EncodeUtf8(std::u16string_view units, char* out);

// One unit's UTF-8 packed for a single four-byte store: its bytes in memory
// order in the first three, their number in the last.
std::uint32_t PackUtf8(char16_t unit);

// Writes a packed unit's bytes at `out`, which has room for four, and returns
// the place after them.
inline char* PutPackedUtf8(std::uint32_t packed, char* out) {
    std::memcpy(out, &packed, sizeof packed);
    return out + (packed >> 24);
}

// The room for `bytes` bytes at the start of a buffer that serves text after
// text: grown when needed, never cut or cleared, as bytes past a text's end
// do not matter.
char* RoomAtStart(std::string& buffer, std::size_t bytes);
