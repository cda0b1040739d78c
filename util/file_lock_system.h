#pragma once

// What the lock file's protocol (file_lock.cpp) needs of the operating system:
// an open lock file and exclusive locks on single bytes of it.

#include "util/errors.h"

#include <cstdint>
#include <string>

using TLockFileHandle = std::intptr_t;

// Opens the lock file for reading and writing, created when missing, never
// through a link (OpenOwnFile); raises LockFailure when it cannot.
TLockFileHandle OpenLockFile(const std::string& path);
void CloseLockFile(TLockFileHandle file);

// Locks the byte at the offset exclusively, waiting for it or not. False when
// it failed; LockedByAnother() then tells a lock held elsewhere from an error.
bool LockByte(TLockFileHandle file, long long offset, bool wait);
bool LockedByAnother();
void UnlockByte(TLockFileHandle file, long long offset);

// The process number at the start of the file, 0 when there is none.
std::uint32_t ReadHolder(TLockFileHandle file);
// Replaces the file's text with this process's number.
bool WriteHolder(TLockFileHandle file);

// The failure to open or lock the lock file, with the system's reason.
EFileError LockFailure(const std::string& path);
