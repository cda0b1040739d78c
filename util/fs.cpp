#include "util/fs.h"

// What the file layer says alike on both systems.

std::string QuotedPath(std::string_view path) {
    // Not `"\"" + ... + "\""`, which MinGW's GCC 12 warns about (a -Wrestrict false alarm).
    return DisplayPath(path).insert(0, 1, '"').append(1, '"');
}
