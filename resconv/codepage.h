#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text in a numbered Windows code page as UTF-8: the UTF-16 units the
// Windows conversion without flags gives, each encoded on its own
// (EncodeUtf8). Bytes a code page leaves undefined and invalid double-byte
// sequences become characters, never errors. Code page 0 is the default code
// page: the system's on Windows; elsewhere the one named by the environment
// variable RESCONV_DEFAULT_CODEPAGE, 1252 when it is unset.
// The bytes are written at the start of `buffer` (RoomAtStart), so that one
// buffer serves many texts; the view of them is valid until it is used again.
// Nothing when the system cannot convert from the code page. Raises
// EConvertError when the default code page setting names no code page.
struct TUtf8Text {
    std::string_view Bytes;
    // False only when no character is below U+0020 and none is written as a
    // reference in XML (IsEscapedByte): then none needs looking for, and the
    // text stands in an attribute as it is.
    bool MayHoldControlsOrEscaped = true;
};
std::optional<TUtf8Text> ToUtf8(std::string_view text, int codePage, std::string& buffer);
