#pragma once

#include <string>
#include <string_view>

// Text in a numbered Windows code page as UTF-16 units, the way the Windows
// conversion without flags gives them: bytes a code page leaves undefined and
// invalid double-byte sequences become characters, never errors. Code page 0
// is the default code page: the system's on Windows; elsewhere the one named by
// the environment variable RESCONV_DEFAULT_CODEPAGE, 1252 when it is unset.
// The units go into `units`, in place of what it held, so that one buffer
// serves many texts. False when the system cannot convert from the code page.
// Raises EConvertError when the default code page setting names no code page.
bool ToUtf16(std::string_view text, int codePage, std::u16string& units);
