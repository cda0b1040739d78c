#pragma once

// An exclusive lock on a lock file, for work of which only one may be under
// way at a time (one recompile per installation). The operating system ends
// the lock when the holder ends, however it ends, so a killed holder leaves no
// stale lock. The holder keeps its process number in the file, where whoever
// finds the lock taken reads it.

#include <cstdint>
#include <memory>
#include <string>

// A taken lock; released when the object ends.
class TFileLock {
  public:
    explicit TFileLock(std::intptr_t handle) : Handle(handle) {}
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

  private:
    std::intptr_t Handle; // the open lock file
};

// The lock, or the process that holds it.
struct TLockAttempt {
    std::unique_ptr<TFileLock> Lock; // empty when another holder has it
    std::uint32_t Holder = 0;        // that holder's process number
};

// Takes the lock on the file, created when missing, without waiting; a second
// attempt fails also within one process. Raises EFileError naming the file when
// it cannot be opened or locked.
TLockAttempt TryLockFile(const std::string& path);
