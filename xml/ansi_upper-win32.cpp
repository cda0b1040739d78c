#include "xml/ansi_upper.h"

#include <windows.h>

std::string AnsiUpperCase(std::string text) {
    if (!text.empty())
        CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// The code page's rules may depend on the bytes around a character: the text is
// upper-cased as a whole.
std::size_t FindInUpperCasedAfterSpace(std::string_view text, std::string_view upperKey) {
    std::string spaced(1, ' ');
    spaced.append(text);
    return AnsiUpperCase(std::move(spaced)).find(upperKey);
}
