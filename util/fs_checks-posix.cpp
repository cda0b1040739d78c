#include "util/fs_checks.h"

#include "util/errors.h"
#include "util/fs.h"
#include "util/oserror.h"

#include <dirent.h>
#include <sys/stat.h>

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
