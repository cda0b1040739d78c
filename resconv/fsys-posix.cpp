/*
 * Answers the converter's questions about folders and files with POSIX calls. ListFolder joins
 * each name to its folder and asks stat about the result, so links are judged by their targets. A
 * failed lookup comes back as an empty or false result, while CurrentFolder throws.
 */
#include "resconv/fsys.h"

#include "util/errors.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct TDirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool IsFolder(const std::string& path) {
    // A path that stat cannot reach, such as a dangling link, is no folder, so ListFolder lists it
    // as a file.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::vector<TFolderEntry> ListFolder(const std::string& folder) {
    std::vector<TFolderEntry> entries;
    std::unique_ptr<DIR, TDirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        return entries;
    }
    while (const dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name.starts_with('.')) {
            continue;
        }
        // Must be worked out before the next line moves the name away.
        const bool isFolder = IsFolder(JoinPath(folder, name));
        entries.push_back({std::move(name), isFolder});
    }
    return entries;
}

std::optional<TFolderIdentity> FolderIdentity(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // Inode numbers are unique only within one device, so both numbers are needed.
    return TFolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                           static_cast<std::uint64_t>(info.st_ino)};
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

std::string FileNameOf(const std::string& path) {
    // "/a/b.tbc" gives "b.tbc"; "/a/" gives an empty name.
    const size_t delimiter = path.find_last_of('/');
    return delimiter == std::string::npos ? path : path.substr(delimiter + 1);
}

std::string CurrentFolder() {
    // Given a null buffer, getcwd allocates one with malloc, hence the free.
    std::unique_ptr<char, decltype(&std::free)> path(getcwd(nullptr, 0), &std::free);
    if (!path) {
        throw EOSError(std::string("Cannot find the current folder: ") + std::strerror(errno));
    }
    return path.get();
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool RemoveFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
}
