/*
 * Serves small reads from one block held in memory, refilled when used up and dropped by
 * SetPosition. Offset is the caller's position, so it is the place to fetch from only while the
 * block is used up.
 */
#include "util/errors.h"
#include "xml/xml_stream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t ReadAheadSize = 65536;

} // namespace

// The reader asks for 4096 bytes at a time: reading ahead in larger blocks
// saves most of the system calls.
std::size_t TtbxFileStream::Read(void* buffer, std::size_t count) {
    if (AheadPos == AheadEnd) {
        if (count >= ReadAheadSize) {
            const std::size_t n = ReadAt(Offset, buffer, count);
            Offset += static_cast<std::int64_t>(n);
            return n;
        }
        if (!Ahead)
            Ahead = std::make_unique<char[]>(ReadAheadSize);
        AheadEnd = ReadAt(Offset, Ahead.get(), ReadAheadSize);
        AheadPos = 0;
    }
    // Only what the block still holds is given: with 1000 bytes left, a request for 4096 returns
    // 1000.
    const std::size_t n = std::min(count, AheadEnd - AheadPos);
    std::memcpy(buffer, Ahead.get() + AheadPos, n);
    AheadPos += n;
    Offset += static_cast<std::int64_t>(n);
    return n;
}

std::int64_t TtbxFileStream::Position() {
    return Offset;
}

void TtbxFileStream::SetPosition(std::int64_t position) {
    if (position < 0)
        throw EFileError("Invalid position in file \"" + Path + "\"");
    DropReadAhead();
    Offset = position;
}
