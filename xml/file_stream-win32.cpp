/*
 * Implements the file stream on a Windows file handle, kept as an integer in Handle from the
 * constructor until the destructor closes it. Each transfer carries its own 64-bit position: the
 * caller's for reads, Offset for writes, which advance it. Failed opens, transfers and size
 * queries raise EFileError with the system's error text.
 */
#include "util/errors.h"
#include "util/oserror.h"
#include "util/wide.h"
#include "xml/xml_stream.h"

#include <algorithm>
#include <windows.h>

namespace {

HANDLE Native(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Synchronous reads and writes at an explicit offset, so the file's own
// pointer never has to be kept in step with ours.
OVERLAPPED At(std::int64_t position) {
    OVERLAPPED at{};
    // The position is split into two 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(position & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    return at;
}

// Transfer lengths are DWORDs, so a larger count would be cut by the cast. With this limit a
// longer read comes back short and a longer write takes several rounds.
constexpr std::size_t MaxChunk = 1u << 30;

} // namespace

TtbxFileStream::TtbxFileStream(const std::string& fileName, TtbxFileMode mode) : Path(fileName) {
    const bool create = mode == TtbxFileMode::Create;
    // A file being created is shared with nobody; one being read admits other readers but no
    // writers.
    const HANDLE handle =
        create ? CreateFileW(WidePath(fileName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr)
               : CreateFileW(WidePath(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw EFileError((create ? "Cannot create file \"" : "Cannot open file \"") + fileName +
                         "\". " + LastOSErrorText());
    Handle = reinterpret_cast<std::intptr_t>(handle);
}

TtbxFileStream::~TtbxFileStream() {
    CloseHandle(Native(Handle));
}

std::size_t TtbxFileStream::ReadAt(std::int64_t position, void* buffer, std::size_t count) {
    OVERLAPPED at = At(position);
    DWORD n = 0;
    // Reading at an explicit offset at or past the end fails with ERROR_HANDLE_EOF. That is no
    // error here: n stays 0, which tells the caller the file has ended.
    if (!ReadFile(Native(Handle), buffer, static_cast<DWORD>(std::min(count, MaxChunk)), &n, &at) &&
        GetLastError() != ERROR_HANDLE_EOF)
        throw EFileError("Cannot read file \"" + Path + "\". " + LastOSErrorText());
    return n;
}

void TtbxFileStream::Write(const void* buffer, std::size_t count) {
    DropReadAhead();
    const char* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        OVERLAPPED at = At(Offset);
        DWORD n = 0;
        // A write that succeeds with 0 bytes is treated as a failure, since count would never
        // shrink and the loop would not end.
        if (!WriteFile(Native(Handle), bytes, static_cast<DWORD>(std::min(count, MaxChunk)), &n,
                       &at) ||
            n == 0)
            throw EFileError("Cannot write file \"" + Path + "\". " + LastOSErrorText());
        bytes += n;
        count -= n;
        Offset += n;
    }
}

std::int64_t TtbxFileStream::Size() {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(Native(Handle), &size))
        throw EFileError("Cannot read file \"" + Path + "\". " + LastOSErrorText());
    return size.QuadPart;
}
