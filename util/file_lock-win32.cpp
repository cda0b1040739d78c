// Byte-range locks on a file opened for shared reading and writing; closing
// the file or ending the process releases them.

#include "util/errors.h"
#include "util/file_lock.h"
#include "util/file_lock_ranges.h"
#include "util/oserror.h"

#include <charconv>
#include <windows.h>

namespace {

EFileError LockFailure(const std::string& path) {
    return EFileError("Cannot lock file \"" + path + "\". " + LastOSErrorText());
}

OVERLAPPED At(long long offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

// Locks one byte exclusively, waiting or not; false when another has it.
bool LockByte(HANDLE file, long long offset, bool wait) {
    OVERLAPPED position = At(offset);
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(file, flags, 0, 1, 0, &position) != 0;
}

void UnlockByte(HANDLE file, long long offset) {
    OVERLAPPED position = At(offset);
    UnlockFileEx(file, 0, 1, 0, &position);
}

std::uint32_t ReadHolder(HANDLE file) {
    char text[32] = {};
    OVERLAPPED position = At(0);
    DWORD count = 0;
    std::uint32_t holder = 0;
    if (ReadFile(file, text, sizeof text - 1, &count, &position))
        std::from_chars(text, text + count, holder);
    return holder;
}

bool WriteHolder(HANDLE file) {
    const std::string text = std::to_string(GetCurrentProcessId()) + "\r\n";
    OVERLAPPED position = At(0);
    DWORD written = 0;
    return SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(file) &&
           WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, &position) &&
           written == text.size();
}

} // namespace

TFileLock::~TFileLock() {
    CloseHandle(reinterpret_cast<HANDLE>(Handle));
}

TLockAttempt TryLockFile(const std::string& path) {
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw LockFailure(path);
    TLockAttempt attempt;
    auto lock = std::make_unique<TFileLock>(reinterpret_cast<std::intptr_t>(file));
    if (!LockByte(file, HolderGuardOffset, true))
        throw LockFailure(path);
    if (LockByte(file, HeldOffset, false)) {
        if (!WriteHolder(file))
            throw LockFailure(path);
        attempt.Lock = std::move(lock);
    } else if (GetLastError() == ERROR_LOCK_VIOLATION) {
        attempt.Holder = ReadHolder(file);
    } else {
        throw LockFailure(path);
    }
    UnlockByte(file, HolderGuardOffset);
    return attempt;
}
