/*
 * Decides which files may be read whole and which names the program may use as its own, and words
 * the errors for both. FileKindOf and LookAtName supply the facts for each system; the rules here
 * are shared. The error functions return the exception instead of throwing it, so a caller with an
 * open file can close it first.
 */
#include "util/fs_checks.h"

#include "util/errors.h"
#include "util/fs.h"

std::string ReadRegularFileBytes(const std::string& path, std::uint64_t largest) {
    // Where nothing opens, reading it gives the reason.
    const TFileKind kind = FileKindOf(path);
    if (kind == TFileKind::Other)
        throw NotRegularFileError(path);
    // A file of exactly `largest` bytes passes: with 100, a size of 100 is read and 101 is
    // refused. The default, UINT64_MAX, refuses no size.
    if (kind == TFileKind::Regular && ReadFileState(path).Size > largest)
        throw TooLargeFileError(path, largest);
    return ReadFileBytes(path);
}

EFileError NotRegularFileError(const std::string& path) {
    return EFileError("Cannot read file \"" + DisplayPath(path) + "\". It is not a regular file");
}

EFileError TooLargeFileError(const std::string& path, std::uint64_t largest) {
    return EFileError("Cannot read file \"" + DisplayPath(path) + "\". It is larger than " +
                      std::to_string(largest) + " bytes");
}

// None passes because opening creates a missing file. A count of 2 names is refused; 0, the
// default where no count was read, passes.
bool IsOwnFileName(const TNameInfo& name) {
    return name.Kind == TNameKind::None || (name.Kind == TNameKind::File && name.Names <= 1);
}

EFileError OwnFileRefusal(const std::string& path, const TNameInfo& name) {
    const std::string cannot = "Cannot open file \"" + DisplayPath(path) + "\". ";
    switch (name.Kind) {
    case TNameKind::Link:
        return EFileError(cannot + "It is a link, and the program never opens a file of its own "
                                   "through one: delete the link and start again.");
    case TNameKind::Folder:
        return EFileError(cannot + "It is a folder where the program keeps a file of its own: "
                                   "move the folder away and start again.");
    case TNameKind::Other:
        return EFileError(cannot + "It is a device, pipe or socket where the program keeps a "
                                   "file of its own: remove it and start again.");
    // A regular file that IsOwnFileName refuses has at least two names, so it ends up here.
    default:
        return EFileError(cannot + "It has a second name (a hard link), so writing it would "
                                   "change another file: delete it and start again.");
    }
}

void CheckOwnFile(const std::string& path) {
    const TNameInfo name = LookAtName(path);
    if (!IsOwnFileName(name))
        throw OwnFileRefusal(path, name);
}
