#pragma once

#include <string>

// The text upper-cased by the system's 8-bit character set rules: the ANSI code
// page's on Windows, ASCII elsewhere. Every byte keeps its position.
std::string AnsiUpperCase(std::string text);
