#pragma once

#include <string>
#include <string_view>
#include <vector>

// The whole file's bytes. Raises EFileError naming the file when it cannot be
// read (a folder included).
std::string ReadTextFile(const std::string& path);

// The lines of a text; a line ends at CR, LF or CR LF, and a line break at
// the very end starts no further line. The views point into the text.
std::vector<std::string_view> SplitLines(std::string_view text);
