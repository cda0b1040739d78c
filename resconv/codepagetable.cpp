#include "resconv/codepagetable.h"

#include "util/errors.h"
#include "util/fs_checks.h"
#include "util/text.h"

#include <algorithm>

TCodePageTable::TCodePageTable(const std::string& path) : Text(ReadRegularFileBytes(path)) {
    std::ranges::transform(Text, Text.begin(), UpperAscii);
    Lines = SplitLineViews(Text);
}

int TCodePageTable::CodePageOf(std::string_view key) const {
    for (const std::string_view line : Lines) {
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos && SameTextAscii(line.substr(0, equals), key)) {
            const std::string_view number = line.substr(equals + 1);
            return number.empty() ? 0 : StrToInt(number);
        }
    }
    return 0;
}
