// Open file description locks: they belong to the open file, not to the
// process, so a second attempt within the process fails as well; closing
// the file or ending the process releases them.

#include "util/file_lock_system.h"
#include "util/fs.h"
#include "util/fs_checks.h"
#include "util/oserror.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool SetByteLock(TLockFileHandle file, long long offset, short type, bool wait) {
    // Zeroed because open file description locks require l_pid to be 0; with another value fcntl
    // fails with EINVAL.
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = 1;
    for (;;) {
        if (fcntl(static_cast<int>(file), wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) == 0)
            return true;
        // A signal that interrupts the wait is no failure, so the request is made again.
        if (errno != EINTR)
            return false;
    }
}

} // namespace

TLockFileHandle OpenLockFile(const std::string& path) {
    const TLockFileHandle fd = OpenOwnFile(path, TOwnFileUse::Lock);
    if (fd == InvalidOwnFile)
        throw LockFailure(path);
    return fd;
}

void CloseLockFile(TLockFileHandle file) {
    close(static_cast<int>(file));
}

bool LockByte(TLockFileHandle file, long long offset, bool wait) {
    return SetByteLock(file, offset, F_WRLCK, wait);
}

// Reads errno, so it must follow the failed LockByte with no other system call between. POSIX
// allows either code for a lock held elsewhere.
bool LockedByAnother() {
    return errno == EAGAIN || errno == EACCES;
}

void UnlockByte(TLockFileHandle file, long long offset) {
    // The result is dropped: a byte that stays locked is released when the file is closed.
    SetByteLock(file, offset, F_UNLCK, false);
}

std::uint32_t ReadHolder(TLockFileHandle file) {
    char text[32] = {};
    const ssize_t count = pread(static_cast<int>(file), text, sizeof text - 1, 0);
    std::uint32_t holder = 0;
    // Parsing stops at the first character that is no digit: "4711\n" gives 4711. An empty file, a
    // failed read or other text leaves 0.
    if (count > 0)
        std::from_chars(text, text + count, holder);
    return holder;
}

bool WriteHolder(TLockFileHandle file) {
    const int fd = static_cast<int>(file);
    const std::string text = std::to_string(getpid()) + "\n";
    // Emptied first, since a shorter number would leave the old one's tail: "678\n" written over
    // "12345\n" would give "678\n5\n".
    return ftruncate(fd, 0) == 0 &&
           pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

EFileError LockFailure(const std::string& path) {
    return EFileError("Cannot lock file \"" + DisplayPath(path) + "\". " + LastOSErrorText());
}
