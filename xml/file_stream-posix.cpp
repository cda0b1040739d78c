/*
 * Implements the file stream on a POSIX descriptor that the constructor opens and the destructor
 * closes. Reads take their position from the caller, while writes go to Offset and advance it, so
 * the descriptor's own file position is never used. Failures of these calls, except the close,
 * surface as EFileError with the system's reason.
 */
#include "util/errors.h"
#include "xml/xml_stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Descriptor(std::intptr_t handle) {
    return static_cast<int>(handle);
}

std::string Reason() {
    return std::strerror(errno);
}

} // namespace

TtbxFileStream::TtbxFileStream(const std::string& fileName, TtbxFileMode mode) : Path(fileName) {
    const bool create = mode == TtbxFileMode::Create;
    const int flags = create ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
    int fd = -1;
    do {
        fd = ::open(fileName.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    struct stat info {};
    // Opening a directory read-only succeeds on POSIX, so it is turned away here, before Handle is
    // set. The destructor does not run after a throwing constructor, hence the close.
    if (fd >= 0 && !create && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
        ::close(fd);
        fd = -1;
        errno = EISDIR;
    }
    if (fd < 0)
        throw EFileError((create ? "Cannot create file \"" : "Cannot open file \"") + fileName +
                         "\". " + Reason());
    Handle = fd;
}

TtbxFileStream::~TtbxFileStream() {
    ::close(Descriptor(Handle));
}

// May return fewer bytes than asked for; 0 means the position is at or past the end.
std::size_t TtbxFileStream::ReadAt(std::int64_t position, void* buffer, std::size_t count) {
    ssize_t n;
    do {
        n = ::pread(Descriptor(Handle), buffer, count, position);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        throw EFileError("Cannot read file \"" + Path + "\". " + Reason());
    return static_cast<std::size_t>(n);
}

void TtbxFileStream::Write(const void* buffer, std::size_t count) {
    DropReadAhead();
    const char* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        // A partial write is normal: if 60 of 100 bytes are taken, the next round writes the other
        // 40 at Offset + 60.
        const ssize_t n = ::pwrite(Descriptor(Handle), bytes, count, Offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EFileError("Cannot write file \"" + Path + "\". " + Reason());
        bytes += n;
        count -= static_cast<std::size_t>(n);
        Offset += n;
    }
}

std::int64_t TtbxFileStream::Size() {
    struct stat info {};
    if (::fstat(Descriptor(Handle), &info) != 0)
        throw EFileError("Cannot read file \"" + Path + "\". " + Reason());
    return info.st_size;
}
