#include "resconv/codepagetable.h"

#include "util/errors.h"
#include "util/fs_checks.h"
#include "util/text.h"

#include <algorithm>
#include <charconv>

namespace {

int ToInteger(std::string_view text) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last) {
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

} // namespace

TCodePageTable::TCodePageTable(const std::string& path) : Text(ReadRegularFileBytes(path)) {
    std::ranges::transform(Text, Text.begin(), UpperAscii);
    Lines = SplitLineViews(Text);
}

int TCodePageTable::CodePageOf(std::string_view key) const {
    for (const std::string_view line : Lines) {
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos && SameTextAscii(line.substr(0, equals), key)) {
            const std::string_view number = line.substr(equals + 1);
            return number.empty() ? 0 : ToInteger(number);
        }
    }
    return 0;
}
