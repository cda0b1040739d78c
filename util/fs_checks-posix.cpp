/*
 * Tells what a path names on POSIX and opens the program's own files only where they lie.
 * FileKindOf follows links, while LookAtName looks at the name itself. NameInfoOf sorts the
 * results of lstat and fstat by the same rule, so OpenOwnFile can check twice: first the name,
 * then the open descriptor. It empties a file only after the second check.
 */
#include "util/fs_checks.h"

#include "util/errors.h"
#include "util/fs.h"
#include "util/oserror.h"

#include "util/posix/file_descriptors.h"
#include "util/posix/folder_spellings.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Rewrite carries no O_TRUNC: the file must keep its bytes until OpenOwnFile has checked what it
// opened.
int OpenFlagsOf(TOwnFileUse use) {
    switch (use) {
    case TOwnFileUse::Append:
        return O_WRONLY | O_APPEND;
    case TOwnFileUse::Rewrite:
        return O_WRONLY;
    case TOwnFileUse::Lock:
        break;
    }
    return O_RDWR;
}

} // namespace

TNameInfo NameInfoOf(const struct stat& info) {
    if (S_ISLNK(info.st_mode))
        return {TNameKind::Link};
    if (S_ISDIR(info.st_mode))
        return {TNameKind::Folder};
    if (!S_ISREG(info.st_mode))
        return {TNameKind::Other};
    return {TNameKind::File, IsReadOnly(info), static_cast<std::uint32_t>(info.st_nlink)};
}

// Links are followed, so a dangling link gives None, as does a path that stat cannot reach.
TFileKind FileKindOf(const std::string& path) {
    struct stat info;
    if (stat(NativePath(path).c_str(), &info) != 0)
        return TFileKind::None;
    return S_ISREG(info.st_mode) ? TFileKind::Regular : TFileKind::Other;
}

void CheckFolderListable(const std::string& folder) {
    DIR* listing = opendir(NativePath(folder).c_str());
    if (!listing)
        throw EFileError("Cannot list folder \"" + DisplayPath(folder) + "\". " +
                         LastOSErrorText());
    closedir(listing);
}

// Any lstat failure reads as None, which CheckOwnFile lets through; in OpenOwnFile the open that
// follows then meets the real reason.
TNameInfo LookAtName(const std::string& path) {
    struct stat info;
    if (lstat(NativePath(path).c_str(), &info) != 0)
        return {};
    return NameInfoOf(info);
}

std::intptr_t OpenOwnFile(const std::string& path, TOwnFileUse use) {
    // Looked at first, so that no device or pipe is ever opened; the open
    // itself follows no link and waits for no pipe's reader, and what it
    // opened is looked at again, should the name have changed meanwhile.
    CheckOwnFile(path);
    const std::string native = NativePath(path);
    int fd = -1;
    AddName(native, [&] {
        fd = open(native.c_str(), OpenFlagsOf(use) | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  0666);
        return fd >= 0;
    });
    if (fd < 0) {
        if (errno == ELOOP)
            throw OwnFileRefusal(path, {TNameKind::Link});
        return InvalidOwnFile;
    }
    struct stat info;
    const TNameInfo opened = fstat(fd, &info) == 0 ? NameInfoOf(info) : TNameInfo{};
    if (!IsOwnFileName(opened) || opened.Kind == TNameKind::None) {
        close(fd);
        throw OwnFileRefusal(path, opened);
    }
    // O_NONBLOCK served only the opening, so it is taken off for later reads and writes. Rewrite
    // empties the file here, after the checks, so a refused file keeps its content.
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        (use == TOwnFileUse::Rewrite && ftruncate(fd, 0) != 0)) {
        // close may overwrite errno, which the caller needs for LastOSErrorText.
        const int error = errno;
        close(fd);
        errno = error;
        return InvalidOwnFile;
    }
    return fd;
}
