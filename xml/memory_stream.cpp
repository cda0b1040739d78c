/*
 * Keeps a byte stream in one string, with reads and writes sharing the position Offset.
 * SetPosition accepts places past the end: Read returns 0 there, and Write first fills the gap.
 */
#include "util/errors.h"
#include "xml/xml_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

std::size_t TtbxMemoryStream::Read(void* buffer, std::size_t count) {
    if (Offset >= Size())
        return 0;
    const auto available = static_cast<std::size_t>(Size() - Offset);
    const std::size_t n = std::min(count, available);
    std::memcpy(buffer, Content.data() + Offset, n);
    Offset += static_cast<std::int64_t>(n);
    return n;
}

void TtbxMemoryStream::Write(const void* buffer, std::size_t count) {
    const auto start = static_cast<std::size_t>(Offset);
    // With 3 bytes held and Offset 5, two zero bytes are added before the new ones.
    if (start > Content.size())
        Content.resize(start);
    // Overwrites what stands at the position and appends the rest.
    const std::size_t overwritten = std::min(count, Content.size() - start);
    // With 10 bytes held, Offset 8 and count 5, two bytes are replaced and three appended.
    Content.replace(start, overwritten, static_cast<const char*>(buffer), overwritten);
    Content.append(static_cast<const char*>(buffer) + overwritten, count - overwritten);
    Offset += static_cast<std::int64_t>(count);
}

std::string TtbxMemoryStream::TakeBytes() {
    // Left past the emptied content, Offset would make the next Write pad with zeros.
    Offset = 0;
    return std::exchange(Content, {});
}

std::int64_t TtbxMemoryStream::Size() {
    return static_cast<std::int64_t>(Content.size());
}

std::int64_t TtbxMemoryStream::Position() {
    return Offset;
}

void TtbxMemoryStream::SetPosition(std::int64_t position) {
    if (position < 0)
        throw Exception("Invalid stream position " + std::to_string(position));
    Offset = position;
}
