#include "xml/ansi_upper.h"

#include "util/text.h"

std::string AnsiUpperCase(std::string text) {
    for (char& c : text)
        c = UpperAscii(c);
    return text;
}

// Byte by byte upper-casing needs no upper-cased copy of the text. A first
// key byte that is no letter stands for itself alone, so the text is searched
// for it directly (the key of an attribute search starts with a space).
std::size_t FindInUpperCasedAfterSpace(std::string_view text, std::string_view upperKey) {
    const auto at = [&](std::size_t i) { return i == 0 ? ' ' : UpperAscii(text[i - 1]); };
    const std::size_t size = text.size() + 1;
    if (upperKey.size() > size)
        return std::string_view::npos;
    const bool firstIsLetter = !upperKey.empty() && upperKey[0] >= 'A' && upperKey[0] <= 'Z';
    for (std::size_t start = 0; start + upperKey.size() <= size; ++start) {
        if (start > 0 && !firstIsLetter) {
            const std::size_t found = text.find(upperKey[0], start - 1);
            if (found == std::string_view::npos)
                return std::string_view::npos;
            start = found + 1;
            if (start + upperKey.size() > size)
                return std::string_view::npos;
        }
        std::size_t matched = 0;
        while (matched < upperKey.size() && at(start + matched) == upperKey[matched])
            ++matched;
        if (matched == upperKey.size())
            return start;
    }
    return std::string_view::npos;
}
