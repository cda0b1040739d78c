#include "util/fs.h"
#include "util/text.h"

namespace {

// Iterative wildcard match; on a mismatch after '*' the star takes one more character.
bool Wildcard(std::string_view name, std::string_view mask) {
    size_t n = 0, m = 0;
    size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || LowerAscii(mask[m]) == LowerAscii(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

// "*.pas" and its kind, the common masks, need no search: the name must end
// in what follows the star.
bool IsSuffixMask(std::string_view mask) {
    return mask.size() > 1 && mask[0] == '*' &&
           mask.find_first_of("*?", 1) == std::string_view::npos;
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
    if (mask.empty())
        return false;
    if (mask == "*" || mask == "*.*")
        return true;
    if (IsSuffixMask(mask))
        return EndsWithTextAscii(name, mask.substr(1));
    if (Wildcard(name, mask))
        return true;
    // As on Windows, a mask ending in ".*" also takes names without that dot:
    // "*.*" matches every name and "readme.*" matches "readme".
    return mask.ends_with(".*") && Wildcard(name, mask.substr(0, mask.size() - 2));
}
