// Byte-range locks on a file opened for shared reading and writing; closing
// the file or ending the process releases them.

#include "util/file_lock_system.h"
#include "util/fs_checks.h"
#include "util/oserror.h"

#include <charconv>
#include <windows.h>

namespace {

HANDLE AsHandle(TLockFileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

// Splits the offset into the two 32-bit halves that Windows takes: (1 << 30) + 1 becomes Offset
// 0x40000001 and OffsetHigh 0.
OVERLAPPED At(long long offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

} // namespace

TLockFileHandle OpenLockFile(const std::string& path) {
    const TLockFileHandle file = OpenOwnFile(path, TOwnFileUse::Lock);
    if (file == InvalidOwnFile)
        throw LockFailure(path);
    return file;
}

void CloseLockFile(TLockFileHandle file) {
    CloseHandle(AsHandle(file));
}

bool LockByte(TLockFileHandle file, long long offset, bool wait) {
    OVERLAPPED position = At(offset);
    // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the byte is free; with it, a byte
    // held elsewhere fails at once with ERROR_LOCK_VIOLATION, which LockedByAnother looks for.
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(AsHandle(file), flags, 0, 1, 0, &position) != 0;
}

bool LockedByAnother() {
    // The thread's last error is overwritten by later calls, so this must directly follow the
    // failed LockByte.
    return GetLastError() == ERROR_LOCK_VIOLATION;
}

void UnlockByte(TLockFileHandle file, long long offset) {
    OVERLAPPED position = At(offset);
    // The range must be the very one that was locked: one byte at the same offset.
    UnlockFileEx(AsHandle(file), 0, 1, 0, &position);
}

std::uint32_t ReadHolder(TLockFileHandle file) {
    char text[32] = {};
    OVERLAPPED position = At(0);
    DWORD count = 0;
    std::uint32_t holder = 0;
    // In an empty file the read fails or gives no bytes; either way the holder stays 0.
    if (ReadFile(AsHandle(file), text, sizeof text - 1, &count, &position))
        std::from_chars(text, text + count, holder);
    return holder;
}

bool WriteHolder(TLockFileHandle file) {
    const std::string text = std::to_string(GetCurrentProcessId()) + "\r\n";
    OVERLAPPED position = At(0);
    DWORD written = 0;
    // SetEndOfFile cuts the file at the file pointer, which therefore goes to the start first; the
    // 0 compared with is that new position, not an error code. The write takes its place from the
    // OVERLAPPED.
    return SetFilePointer(AsHandle(file), 0, nullptr, FILE_BEGIN) == 0 &&
           SetEndOfFile(AsHandle(file)) &&
           WriteFile(AsHandle(file), text.data(), static_cast<DWORD>(text.size()), &written,
                     &position) &&
           written == text.size();
}

EFileError LockFailure(const std::string& path) {
    return EFileError("Cannot lock file \"" + path + "\". " + LastOSErrorText());
}
