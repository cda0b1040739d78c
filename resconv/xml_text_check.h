#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What keeps a name or text of a source from standing as it is in an XML file.
struct TXmlTextFault {
    enum class TKind {
        ControlCharacter, // one other than tab
        NotUtf8,          // overlong forms, code points above U+10FFFF and cut sequences included
        Surrogate,        // an encoded surrogate (U+D800 to U+DFFF)
        Noncharacter,     // U+FDD0 to U+FDEF, and the last two code points of each plane
    };
    TKind Kind;
    std::size_t Position; // of its first byte in the text
    std::size_t Length;   // its bytes
};

// The first fault of a UTF-8 text, or nothing. Line feed and carriage return
// end a source's line and never reach its texts. The bytes of a text taken
// from a UTF-8 source are checked to be UTF-8 (`fromUtf8Source`); a converted
// text is UTF-8 by its making and is checked for control characters only.
// Sixteen bytes are looked at at a time where they are plain or of the most
// common forms.
std::optional<TXmlTextFault> FindXmlTextFault(std::string_view text, bool fromUtf8Source);

// The fault as an error message says it, naming its bytes, e.g. "XML cannot
// hold the control character 0x01" or "the bytes 0xC0 0xAF are not UTF-8".
std::string DescribeXmlTextFault(std::string_view text, const TXmlTextFault& fault);
