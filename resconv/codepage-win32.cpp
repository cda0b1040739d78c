#include "resconv/codepage.h"

#include "resconv/utf8.h"
#include "util/errors.h"

#include <windows.h>

#include <climits>

namespace {

// The units of the text, in place of what `units` held; false when the
// system cannot convert from the code page.
bool ToUtf16(std::string_view text, UINT codePage, std::u16string& units) {
    units.clear();
    if (text.empty()) {
        return true;
    }
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        throw EConvertError("Text too long to convert: " + std::to_string(text.size()) + " bytes");
    }
    const auto length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return false;
    }
    units.resize(static_cast<size_t>(needed));
    const int written = MultiByteToWideChar(codePage, 0, text.data(), length,
                                            reinterpret_cast<wchar_t*>(units.data()), needed);
    if (written <= 0) {
        return false;
    }
    units.resize(static_cast<size_t>(written));
    return true;
}

} // namespace

std::optional<TUtf8Text> ToUtf8(std::string_view text, int codePage, std::string& buffer) {
    // Kept from text to text, as the buffer is.
    thread_local std::u16string units;
    if (!ToUtf16(text, static_cast<UINT>(codePage), units)) {
        return std::nullopt;
    }
    char* const bytes = RoomAtStart(buffer, units.size() * 3);
    return TUtf8Text{std::string_view(bytes, EncodeUtf8(units, bytes))};
}
