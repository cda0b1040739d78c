#include "util/fs_checks.h"

#include "util/errors.h"
#include "util/oserror.h"
#include "util/path.h"
#include "util/wide.h"

#include <windows.h>

TFileKind FileKindOf(const std::string& path) {
    // Device names such as "CON" or "NUL" have no attributes that tell them
    // apart; the type of an open handle does. Opening asks for no access, so
    // it neither waits on a device nor disturbs a file in use; backup
    // semantics open a folder too.
    const HANDLE file = CreateFileW(WidePath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return TFileKind::None;
    BY_HANDLE_FILE_INFORMATION info;
    const bool regular = GetFileType(file) == FILE_TYPE_DISK &&
                         GetFileInformationByHandle(file, &info) &&
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(file);
    return regular ? TFileKind::Regular : TFileKind::Other;
}

void CheckFolderListable(const std::string& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(WidePath(JoinPath(folder, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // Only a drive's root can hold no entry at all, not even ".".
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return;
        throw EFileError("Cannot list folder \"" + folder + "\". " + LastOSErrorText());
    }
    FindClose(search);
}
