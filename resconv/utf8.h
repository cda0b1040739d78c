#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 for UTF-16 units, each unit encoded on its own in one to three bytes
// (a surrogate too), as the resource files have always been written.
// Writes them at `out`, which has room for three bytes a unit, and returns
// how many bytes they took; the rest of the room may be overwritten.
std::size_t EncodeUtf8(std::u16string_view units, char* out);
