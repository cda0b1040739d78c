#include "util/fs.h"

// What the file layer says alike on both systems.

std::string QuotedPath(std::string_view path) {
    return "\"" + DisplayPath(path) + "\"";
}

bool NameExists(const std::string& path) {
    return ReadNameState(path).Exists;
}
