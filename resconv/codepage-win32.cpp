#include "resconv/codepage.h"

#include "util/errors.h"

#include <windows.h>

#include <climits>

bool ToUtf16(std::string_view text, int codePage, std::u16string& units) {
    units.clear();
    if (text.empty()) {
        return true;
    }
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        throw EConvertError("Text too long to convert: " + std::to_string(text.size()) + " bytes");
    }
    const auto cp = static_cast<UINT>(codePage);
    const auto length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(cp, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return false;
    }
    units.resize(static_cast<size_t>(needed));
    const int written = MultiByteToWideChar(cp, 0, text.data(), length,
                                            reinterpret_cast<wchar_t*>(units.data()), needed);
    if (written <= 0) {
        return false;
    }
    units.resize(static_cast<size_t>(written));
    return true;
}
