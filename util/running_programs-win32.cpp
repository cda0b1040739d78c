/*
 * Finds a running process by its program file and tells whether a file is held open.
 * FindRunningProgram walks a snapshot of the processes and asks ProgramFile for each one's path,
 * skipping those that give none. FileInUse instead tries to open the file and judges by the error.
 */
#include "util/running_programs.h"

#include "util/errors.h"
#include "util/oserror.h"
#include "util/wide.h"

#include <memory>
#include <type_traits>
#include <windows.h>

// Needs windows.h before it.
#include <tlhelp32.h>

namespace {

struct THandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using THandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, THandleCloser>;

// The full program file of the process, or empty when it cannot be queried
// (another user's process, or one that has just ended).
std::wstring ProgramFile(DWORD processId) {
    const THandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        return {};
    wchar_t path[32768];
    DWORD size = sizeof path / sizeof *path;
    if (!QueryFullProcessImageNameW(process.get(), 0, path, &size))
        return {};
    return std::wstring(path, size);
}

} // namespace

std::optional<std::uint32_t> FindRunningProgram(const std::string& programPath) {
    const THandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (snapshot.get() == INVALID_HANDLE_VALUE)
        throw EOSError("Cannot list the running processes: " + LastOSErrorText());
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is set first.
    entry.dwSize = sizeof entry;
    const std::wstring wanted = Utf16(programPath);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        const std::wstring program = ProgramFile(entry.th32ProcessID);
        // Case is ignored, but the paths are otherwise compared as text, so programPath has to be
        // a full path.
        if (!program.empty() && lstrcmpiW(program.c_str(), wanted.c_str()) == 0)
            return entry.th32ProcessID;
    }
    return std::nullopt;
}

bool FileInUse(const std::string& path) {
    // Sharing nothing while asking for write access makes the open fail if the file is already
    // open for reading or writing; OPEN_EXISTING keeps a missing file from being created.
    const THandle file(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() != INVALID_HANDLE_VALUE)
        return false;
    const DWORD error = GetLastError();
    // Other errors, such as a missing file or denied access, count as not in use.
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}
