#include "util/fs_checks.h"

#include "util/errors.h"
#include "util/oserror.h"
#include "util/path.h"
#include "util/wide.h"

#include <windows.h>

namespace {

TNameInfo NameInfoOf(DWORD attributes, DWORD fileType, DWORD names) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return {TNameKind::Link};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return {TNameKind::Folder};
    if (fileType != FILE_TYPE_DISK)
        return {TNameKind::Other};
    return {TNameKind::File, (attributes & FILE_ATTRIBUTE_READONLY) != 0, names};
}

// What the open handle is, the reparse point itself when it is one.
TNameInfo NameInfoOfHandle(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD type = GetFileType(file);
    if (!GetFileInformationByHandle(file, &info))
        return {type == FILE_TYPE_DISK ? TNameKind::File : TNameKind::Other};
    return NameInfoOf(info.dwFileAttributes, type, info.nNumberOfLinks);
}

struct OwnFileMode {
    DWORD Access;
    DWORD Share;
};

OwnFileMode ModeOf(TOwnFileUse use) {
    // Reading the attributes tells what was opened.
    switch (use) {
    case TOwnFileUse::Append:
        return {FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ};
    case TOwnFileUse::Rewrite:
        return {GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0};
    case TOwnFileUse::Lock:
        break;
    }
    return {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
}

} // namespace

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

TNameInfo LookAtName(const std::string& path) {
    // Opened as FileKindOf opens, with the reparse point itself rather than
    // what it points to.
    const HANDLE file = CreateFileW(
        WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return {};
        return NameInfoOf(attributes, FILE_TYPE_DISK, 1);
    }
    const TNameInfo name = NameInfoOfHandle(file);
    CloseHandle(file);
    return name;
}

std::intptr_t OpenOwnFile(const std::string& path, TOwnFileUse use) {
    const OwnFileMode mode = ModeOf(use);
    // The reparse point itself is opened, never what it points to, and the
    // attributes of what was opened say whether it may be used.
    const HANDLE file =
        CreateFileW(WidePath(path).c_str(), mode.Access, mode.Share, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (const TNameInfo name = LookAtName(path); !IsOwnFileName(name))
            throw OwnFileRefusal(path, name); // a folder, say
        SetLastError(error);
        return InvalidOwnFile;
    }
    if (const TNameInfo name = NameInfoOfHandle(file); !IsOwnFileName(name)) {
        CloseHandle(file);
        throw OwnFileRefusal(path, name);
    }
    if (use == TOwnFileUse::Rewrite && !SetEndOfFile(file)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        SetLastError(error);
        return InvalidOwnFile;
    }
    return reinterpret_cast<std::intptr_t>(file);
}
