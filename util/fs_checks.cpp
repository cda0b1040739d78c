#include "util/fs_checks.h"

#include "util/errors.h"
#include "util/fs.h"

std::string ReadRegularFileBytes(const std::string& path) {
    // A missing file, or a folder, gets the reason that reading it gives.
    if (FileExists(path) && !IsRegularFile(path))
        throw EFileError("Cannot read file \"" + DisplayPath(path) +
                         "\". It is not a regular file");
    return ReadFileBytes(path);
}
