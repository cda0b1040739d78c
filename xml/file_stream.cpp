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
    if (AheadPos_ == AheadEnd_) {
        if (count >= ReadAheadSize) {
            const std::size_t n = ReadAt(Position_, buffer, count);
            Position_ += static_cast<std::int64_t>(n);
            return n;
        }
        if (!Ahead_)
            Ahead_ = std::make_unique<char[]>(ReadAheadSize);
        AheadEnd_ = ReadAt(Position_, Ahead_.get(), ReadAheadSize);
        AheadPos_ = 0;
    }
    const std::size_t n = std::min(count, AheadEnd_ - AheadPos_);
    std::memcpy(buffer, Ahead_.get() + AheadPos_, n);
    AheadPos_ += n;
    Position_ += static_cast<std::int64_t>(n);
    return n;
}

std::int64_t TtbxFileStream::Position() {
    return Position_;
}

void TtbxFileStream::SetPosition(std::int64_t position) {
    if (position < 0)
        throw EFileError("Invalid position in file \"" + FileName_ + "\"");
    DropReadAhead();
    Position_ = position;
}
