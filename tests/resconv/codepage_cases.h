#pragma once

// A conversion case for the code page tests of both builds and the native
// decoders' tests: the bytes in a code page and the UTF-16 units the Windows
// conversion gives for them.

#include "resconv/utf8.h"

#include <string>
#include <string_view>

struct TCodePageCase {
    int CodePage;
    std::string Bytes;
    std::u16string Units;
};

// The units' UTF-8, each encoded on its own.
inline std::string Utf8Of(std::u16string_view units) {
    std::string bytes(units.size() * 3, '\0');
    bytes.resize(EncodeUtf8(units, bytes.data()));
    return bytes;
}
