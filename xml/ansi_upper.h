#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text upper-cased by the system's 8-bit character set rules: the ANSI code
// page's on Windows, ASCII elsewhere. Every byte keeps its position.
std::string AnsiUpperCase(std::string text);

// Where `upperKey` (already upper-cased) first stands in AnsiUpperCase of a
// space followed by `text`, or npos; positions count that space.
std::size_t FindInUpperCasedAfterSpace(std::string_view text, std::string_view upperKey);
