#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text with its ASCII letters upper-cased. The text is UTF-8 in both
// builds, so no code page's rules apply: every byte keeps its position and
// no byte of a multi-byte letter changes.
std::string AnsiUpperCase(std::string text);

// Where `upperKey` (already upper-cased) first stands in AnsiUpperCase of a
// space followed by `text`, or npos; positions count that space.
std::size_t FindInUpperCasedAfterSpace(std::string_view text, std::string_view upperKey);
