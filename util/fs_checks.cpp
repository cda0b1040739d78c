#include "util/fs_checks.h"

#include "util/errors.h"
#include "util/fs.h"

std::string ReadRegularFileBytes(const std::string& path) {
    // Where nothing opens, reading it gives the reason.
    if (FileKindOf(path) == TFileKind::Other)
        throw EFileError("Cannot read file \"" + DisplayPath(path) +
                         "\". It is not a regular file");
    return ReadFileBytes(path);
}
