#pragma once

#include <string>
#include <string_view>
#include <vector>

// The table of lines LANGUAGE=NUMBER that gives each language its code page.
class TCodePageTable {
  public:
    // Reads the file as lines, upper-cased as a whole (letters a to z only).
    // Raises EFileError when it is not a regular file or cannot be read.
    explicit TCodePageTable(const std::string& path);
    // The lines point into the text.
    TCodePageTable(const TCodePageTable&) = delete;
    TCodePageTable& operator=(const TCodePageTable&) = delete;

    // The number on the first line whose part before its first "=" is the key,
    // letter case ignored; 0 when no line has the key or its number is empty.
    // Raises EConvertError when the number is not an integer.
    int CodePageOf(std::string_view key) const;

  private:
    std::string Text;
    std::vector<std::string_view> Lines;
};
