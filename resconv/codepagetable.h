#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A line LANGUAGE=NUMBER of the table, in UTF-8.
struct TCodePageLine {
    std::string Name;   // blanks and tabs around it taken off
    std::string Number; // the same; empty for the default code page
    std::size_t LineNumber = 0;
    std::string Text; // the whole line, for messages
};

// The table of lines LANGUAGE=NUMBER that gives each language folder its
// code page.
class TCodePageTable {
  public:
    // Reads the file as Notepad and other editors save it: UTF-8, with or
    // without a byte-order mark; a file whose bytes are no UTF-8 is taken in
    // the default code page (the system's ANSI code page on Windows, see
    // ToUtf8). Blanks and tabs around the "=" do not count; lines without one
    // are passed over. Raises EFileError when it is not a regular file or
    // cannot be read, EConvertError when the default code page setting names
    // no code page.
    explicit TCodePageTable(const std::string& path);

    // The first line whose name names the same folder as `name`, letter case
    // ignored as Windows ignores it (SameFolderName); nullptr when none does.
    const TCodePageLine* LineFor(std::string_view name) const;
    // The first line before `line` with the same name, or nullptr.
    const TCodePageLine* EarlierLineOfItsName(const TCodePageLine& line) const;

    const std::vector<TCodePageLine>& Lines() const { return Entries; }

  private:
    std::vector<TCodePageLine> Entries;
};

// The line's code page: its number, 0 (the default code page) when it has
// none. Raises EConvertError when the number is not an integer.
int CodePageOf(const TCodePageLine& line);
