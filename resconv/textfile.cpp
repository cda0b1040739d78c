#include "resconv/textfile.h"

#include "util/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void RaiseUnreadable(const std::string& path, int error) {
    throw EFileError("Cannot read file " + path + ": " + std::strerror(error));
}

} // namespace

std::string ReadTextFile(const std::string& path) {
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        RaiseUnreadable(path, errno);
    }
    std::string bytes;
    char block[65536];
    size_t count = 0;
    while ((count = std::fread(block, 1, sizeof block, file.get())) > 0) {
        bytes.append(block, count);
    }
    if (std::ferror(file.get())) {
        RaiseUnreadable(path, errno);
    }
    return bytes;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    const size_t size = text.size();
    size_t start = 0;
    // A plain scan: find_first_of searches the set of two once per byte.
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < size && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < size) {
        lines.push_back(text.substr(start));
    }
    return lines;
}
