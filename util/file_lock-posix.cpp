// Open file description locks: they belong to the open file, not to the
// process, so a second attempt within the process fails as well; closing
// the file or ending the process releases them.

#include "util/errors.h"
#include "util/file_lock.h"
#include "util/file_lock_ranges.h"
#include "util/fs.h"
#include "util/oserror.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace {

EFileError LockFailure(const std::string& path) {
    return EFileError("Cannot lock file \"" + DisplayPath(path) + "\". " + LastOSErrorText());
}

// Locks one byte exclusively, waiting or not; false when another has it.
bool LockByte(int fd, off_t offset, bool wait) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void UnlockByte(int fd, off_t offset) {
    struct flock range {};
    range.l_type = F_UNLCK;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = 1;
    fcntl(fd, F_OFD_SETLK, &range);
}

std::uint32_t ReadHolder(int fd) {
    char text[32] = {};
    const ssize_t count = pread(fd, text, sizeof text - 1, 0);
    std::uint32_t holder = 0;
    if (count > 0)
        std::from_chars(text, text + count, holder);
    return holder;
}

bool WriteHolder(int fd) {
    const std::string text = std::to_string(getpid()) + "\n";
    return ftruncate(fd, 0) == 0 &&
           pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

} // namespace

TFileLock::~TFileLock() {
    close(static_cast<int>(Handle));
}

TLockAttempt TryLockFile(const std::string& path) {
    const int fd = open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw LockFailure(path);
    TLockAttempt attempt;
    auto lock = std::make_unique<TFileLock>(fd); // closes the file on every way out
    if (!LockByte(fd, HolderGuardOffset, true))
        throw LockFailure(path);
    if (LockByte(fd, HeldOffset, false)) {
        if (!WriteHolder(fd))
            throw LockFailure(path);
        attempt.Lock = std::move(lock);
    } else if (errno == EAGAIN || errno == EACCES) {
        attempt.Holder = ReadHolder(fd);
    } else {
        throw LockFailure(path);
    }
    UnlockByte(fd, HolderGuardOffset);
    return attempt;
}
