#include "util/fs.h"

// What the file layer says alike on both systems.

// Built in place, without a temporary (MinGW's -Wrestrict false alarm).
std::string QuotedPath(std::string_view path) {
    std::string quoted = DisplayPath(path);
    quoted.insert(quoted.begin(), '"');
    quoted += '"';
    return quoted;
}

bool NameExists(const std::string& path) {
    return ReadNameState(path).Exists;
}
