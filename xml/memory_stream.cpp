#include "util/errors.h"
#include "xml/xml_stream.h"

#include <algorithm>
#include <cstring>

std::size_t TtbxMemoryStream::Read(void* buffer, std::size_t count) {
    if (Position_ >= Size())
        return 0;
    const auto available = static_cast<std::size_t>(Size() - Position_);
    const std::size_t n = std::min(count, available);
    std::memcpy(buffer, Bytes_.data() + Position_, n);
    Position_ += static_cast<std::int64_t>(n);
    return n;
}

void TtbxMemoryStream::Write(const void* buffer, std::size_t count) {
    const auto start = static_cast<std::size_t>(Position_);
    if (start > Bytes_.size())
        Bytes_.resize(start);
    // Overwrites what stands at the position and appends the rest.
    const std::size_t overwritten = std::min(count, Bytes_.size() - start);
    Bytes_.replace(start, overwritten, static_cast<const char*>(buffer), overwritten);
    Bytes_.append(static_cast<const char*>(buffer) + overwritten, count - overwritten);
    Position_ += static_cast<std::int64_t>(count);
}

std::int64_t TtbxMemoryStream::Size() {
    return static_cast<std::int64_t>(Bytes_.size());
}

std::int64_t TtbxMemoryStream::Position() {
    return Position_;
}

void TtbxMemoryStream::SetPosition(std::int64_t position) {
    if (position < 0)
        throw Exception("Invalid stream position " + std::to_string(position));
    Position_ = position;
}
