#include "util/file_lock.h"

#include "util/file_lock_system.h"

namespace {

// The two bytes of the lock file that its locks cover, far beyond its text
// (the holder's process number), which Windows would otherwise keep others
// from reading. The lock proper covers HeldOffset. HolderGuardOffset is held
// only while a holder writes its process number or another reads it, so that
// nobody reads a number half written or left by an earlier holder.
constexpr long long HolderGuardOffset = 1LL << 30;
constexpr long long HeldOffset = HolderGuardOffset + 1;

} // namespace

TFileLock::~TFileLock() {
    CloseLockFile(Handle);
}

TLockAttempt TryLockFile(const std::string& path) {
    const TLockFileHandle file = OpenLockFile(path);
    auto lock = std::make_unique<TFileLock>(file); // closes the file on every way out
    if (!LockByte(file, HolderGuardOffset, true))
        throw LockFailure(path);
    TLockAttempt attempt;
    if (LockByte(file, HeldOffset, false)) {
        if (!WriteHolder(file))
            throw LockFailure(path);
        attempt.Lock = std::move(lock);
    } else if (LockedByAnother()) {
        attempt.Holder = ReadHolder(file);
    } else {
        throw LockFailure(path);
    }
    UnlockByte(file, HolderGuardOffset);
    return attempt;
}
