/*
 * Loads the table in one pass: the constructor brings the file's bytes to UTF-8, cuts them into
 * lines and keeps one entry for each line with an "=". Lookups then scan the entries in file
 * order, so the first of several lines with one name wins. Numbers stay text until CodePageOf
 * reads them, so a bad number does not stop the load.
 */
#include "resconv/codepagetable.h"

#include "resconv/codepage.h"
#include "resconv/utf8.h"
#include "resconv/xml_text_check.h"
#include "util/errors.h"
#include "util/folder_names.h"
#include "util/fs_checks.h"
#include "util/text.h"

#include <algorithm>

namespace {

// Whether the bytes are UTF-8, whatever control characters they hold.
bool IsUtf8(std::string_view text) {
    // Other faults, such as control characters, are stepped over and the search goes on behind
    // them.
    while (const auto fault = FindXmlTextFault(text, true)) {
        if (fault->Kind == TXmlTextFault::TKind::NotUtf8 ||
            fault->Kind == TXmlTextFault::TKind::Surrogate)
            return false;
        text.remove_prefix(fault->Position + fault->Length);
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // A non-blank exists here, so the last one is found too: " 1252\t" gives first 1, last 4,
    // length 4.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The table's text in UTF-8.
std::string TableText(std::string bytes) {
    if (bytes.starts_with(Utf8ByteOrderMark))
        return bytes.substr(Utf8ByteOrderMark.size());
    if (IsUtf8(bytes))
        return bytes;
    std::string buffer;
    const auto converted = ToUtf8(bytes, 0, buffer);
    if (!converted)
        throw EConvertError("Cannot read the table from the default code page");
    // Copied, because the view points into the local buffer.
    return std::string(converted->Bytes);
}

} // namespace

TCodePageTable::TCodePageTable(const std::string& path) {
    const std::string text = TableText(ReadRegularFileBytes(path));
    std::size_t lineNumber = 0;
    for (const std::string_view line : SplitLineViews(text)) {
        // Counted before the filter, so messages give the line's place in the file.
        ++lineNumber;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        Entries.push_back({.Name = std::string(Trimmed(line.substr(0, equals))),
                           .Number = std::string(Trimmed(line.substr(equals + 1))),
                           .LineNumber = lineNumber,
                           .Text = std::string(line)});
    }
}

const TCodePageLine* TCodePageTable::LineFor(std::string_view name) const {
    const auto line = std::ranges::find_if(
        Entries, [&](const TCodePageLine& entry) { return SameFolderName(entry.Name, name); });
    return line == Entries.end() ? nullptr : &*line;
}

const TCodePageLine* TCodePageTable::EarlierLineOfItsName(const TCodePageLine& line) const {
    const TCodePageLine* first = LineFor(line.Name);
    // Compares addresses: `line` must be an element of Lines(), since a copy would count as its
    // own earlier line.
    return first == &line ? nullptr : first;
}

int CodePageOf(const TCodePageLine& line) {
    return line.Number.empty() ? 0 : StrToInt(line.Number);
}
