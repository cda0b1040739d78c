#include "resconv/textfile.h"

#include "util/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void RaiseUnreadable(const std::string& path, int error) {
    throw EFileError("Cannot read file " + path + ": " + std::strerror(error));
}

// The file's size as listed, or 0 when it cannot be told; only a first guess.
size_t SizeHint(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<size_t>(size);
}

} // namespace

std::string ReadTextFile(const std::string& path) {
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        RaiseUnreadable(path, errno);
    }
    // Room for the whole file and one byte more, so that a file of the size
    // expected is read in one call and its end seen by the next.
    std::string bytes(SizeHint(path) + 1, '\0');
    size_t used = 0;
    while (true) {
        if (used == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        }
        const size_t count = std::fread(bytes.data() + used, 1, bytes.size() - used, file.get());
        if (count == 0) {
            break;
        }
        used += count;
    }
    if (std::ferror(file.get())) {
        RaiseUnreadable(path, errno);
    }
    bytes.resize(used);
    return bytes;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    const size_t size = text.size();
    // The next CR and the next LF, each searched again only once passed.
    size_t nextCr = std::min(text.find('\r'), size);
    size_t nextLf = std::min(text.find('\n'), size);
    size_t start = 0;
    while (start < size) {
        if (nextCr < start) {
            nextCr = std::min(text.find('\r', start), size);
        }
        if (nextLf < start) {
            nextLf = std::min(text.find('\n', start), size);
        }
        const size_t end = std::min(nextCr, nextLf);
        lines.push_back(text.substr(start, end - start));
        start = end + (end + 1 < size && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}
