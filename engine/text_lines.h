#pragma once

#include <string>
#include <string_view>
#include <vector>

// The lines of an 8-bit text file. A line ends at CR LF, at CR alone or at LF
// alone; a line end at the very end of the text adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// The lines as they are written: each one followed by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);
