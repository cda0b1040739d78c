#pragma once

#include <memory>
#include <string>
#include <string_view>

// Converts text in one code page to UTF-8 the way the Windows conversion
// without flags gives its UTF-16 units, each encoded on its own, where there
// is no MultiByteToWideChar.
class TCodePageDecoder {
  public:
    virtual ~TCodePageDecoder() = default;
    struct TDecoded {
        std::size_t Length;
        // False only when no character is below U+0020 and none is written
        // as a reference in XML (IsEscapedByte).
        bool MayHoldControlsOrEscaped;
    };
    // Writes the text's UTF-8 bytes at the start of `buffer` (RoomAtStart)
    // and tells their number.
    virtual TDecoded Decode(std::string_view text, std::string& buffer) = 0;
};

// nullptr when the code page cannot be converted from.
std::unique_ptr<TCodePageDecoder> MakeDecoder(int codePage);
