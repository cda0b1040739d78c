#include "util/fs_checks.h"

#include "util/errors.h"
#include "util/oserror.h"
#include "util/path.h"

#include <windows.h>

bool IsRegularFile(const std::string& path) {
    // Device names such as "CON" or "NUL" have no attributes that tell them
    // apart; the type of an open handle does. Opening asks for no access, so it
    // neither waits on a device nor disturbs a file in use; a folder does not
    // open without backup semantics.
    const HANDLE file =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool regular = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return regular;
}

void CheckFolderListable(const std::string& folder) {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(JoinPath(folder, "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // Only a drive's root can hold no entry at all, not even ".".
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return;
        throw EFileError("Cannot list folder \"" + folder + "\". " + LastOSErrorText());
    }
    FindClose(search);
}
