#include "util/running_programs.h"

#include "util/errors.h"
#include "util/oserror.h"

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
std::string ProgramFile(DWORD processId) {
    const THandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        return {};
    char path[MAX_PATH * 4];
    DWORD size = sizeof path;
    if (!QueryFullProcessImageNameA(process.get(), 0, path, &size))
        return {};
    return std::string(path, size);
}

} // namespace

std::optional<std::uint32_t> FindRunningProgram(const std::string& programPath) {
    const THandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (snapshot.get() == INVALID_HANDLE_VALUE)
        throw EOSError("Cannot list the running processes: " + LastOSErrorText());
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.get(), &entry); more;
         more = Process32Next(snapshot.get(), &entry)) {
        const std::string program = ProgramFile(entry.th32ProcessID);
        if (!program.empty() && lstrcmpiA(program.c_str(), programPath.c_str()) == 0)
            return entry.th32ProcessID;
    }
    return std::nullopt;
}

bool FileInUse(const std::string& path) {
    const THandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() != INVALID_HANDLE_VALUE)
        return false;
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}
