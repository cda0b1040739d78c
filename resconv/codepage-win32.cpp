#include "resconv/codepage.h"

#include "util/errors.h"

#include <windows.h>

#include <climits>

std::optional<std::u16string> ToUtf16(std::string_view text, int codePage) {
    if (text.empty()) {
        return std::u16string();
    }
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        throw EConvertError("Text too long to convert: " + std::to_string(text.size()) + " bytes");
    }
    const auto cp = static_cast<UINT>(codePage);
    const auto length = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(cp, 0, text.data(), length, nullptr, 0);
    if (units <= 0) {
        return std::nullopt;
    }
    std::u16string result(static_cast<size_t>(units), u'\0');
    const int written = MultiByteToWideChar(cp, 0, text.data(), length,
                                            reinterpret_cast<wchar_t*>(result.data()), units);
    if (written <= 0) {
        return std::nullopt;
    }
    result.resize(static_cast<size_t>(written));
    return result;
}
