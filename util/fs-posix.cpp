#include "util/errors.h"
#include "util/fs.h"
#include "util/fs_checks.h"
#include "util/oserror.h"
#include "util/posix/file_descriptors.h"
#include "util/posix/folder_spellings.h"
#include "util/temporary_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder part of a native path, ending in '/'; empty for a bare name.
std::string NativeFolderOf(const std::string& native) {
    return native.substr(0, native.rfind('/') + 1); // npos + 1 is 0
}

} // namespace

EFileError FileFailure(const char* what, const std::string& path, const std::string& reason) {
    return EFileError(std::string(what) + " \"" + DisplayPath(path) + "\". " + reason);
}

bool IsReadOnly(const struct stat& info) {
    return (info.st_mode & S_IWUSR) == 0;
}

void WriteAll(int fd, const std::string& path, std::string_view bytes, bool flush) {
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            std::string reason = LastOSErrorText();
            close(fd);
            throw FileFailure("Cannot write file", path, reason);
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    const bool stored = !flush || fsync(fd) == 0;
    if (close(fd) != 0 || !stored)
        throw FileFailure("Cannot write file", path, LastOSErrorText());
}

int CreateTemporaryBeside(int at, const std::string& native, std::string& temporary) {
    const std::string folder = NativeFolderOf(native);
    for (unsigned attempt = 0;; ++attempt) {
        temporary = folder + TemporaryFileName(ThisProcess(), attempt);
        const int fd = openat(at, temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

std::string ReadAll(int fd, const std::string& path) {
    // Room for the whole file and one byte more, so that a file of the size
    // listed is read in one call and its end seen by the next.
    struct stat info;
    const bool sized = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    std::string bytes(sized ? static_cast<size_t>(info.st_size) + 1 : 65536, '\0');
    size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        ssize_t count = read(fd, bytes.data() + used, bytes.size() - used);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            std::string reason = LastOSErrorText();
            close(fd);
            throw FileFailure("Cannot read file", path, reason);
        }
        if (count == 0)
            break;
        used += static_cast<size_t>(count);
    }
    close(fd);
    bytes.resize(used);
    return bytes;
}

TListing ListingOf(int folder) {
    const int fd = dup(folder);
    DIR* listing = fd < 0 ? nullptr : fdopendir(fd);
    if (!listing && fd >= 0)
        close(fd);
    if (listing)
        rewinddir(listing);
    return TListing(listing);
}

EFileError RenameFailure(const std::string& from, const std::string& to,
                         const std::string& reason) {
    return EFileError("Cannot rename file \"" + DisplayPath(from) + "\" to \"" + DisplayPath(to) +
                      "\". " + reason);
}

EFileError ReadOnlyError(const std::string& path) {
    return FileFailure("Cannot create file", path, "The file is read-only");
}

bool RenameAt(int fromAt, const std::string& from, int toAt, const std::string& to,
              TRenameMode mode) {
    if (mode == TRenameMode::Replace)
        return renameat(fromAt, from.c_str(), toAt, to.c_str()) == 0;
    if (renameat2(fromAt, from.c_str(), toAt, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system without it: a second name, then one less.
    return errno == EINVAL && linkat(fromAt, from.c_str(), toAt, to.c_str(), 0) == 0 &&
           unlinkat(fromAt, from.c_str(), 0) == 0;
}

namespace {

// Whether a listed entry is a folder, nothing when it is neither a plain file
// nor a folder: sockets, pipes and devices play the part of Windows' system
// files, and a dangling link is nothing. The listing's own type saves a look
// at each entry; links and file systems that give no type need one.
std::optional<bool> IsFileOrFolder(int folder, const dirent& entry) {
    if (entry.d_type == DT_REG || entry.d_type == DT_DIR)
        return entry.d_type == DT_DIR;
    struct stat info;
    if ((entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) ||
        fstatat(folder, entry.d_name, &info, 0) != 0 ||
        !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
        return std::nullopt;
    return S_ISDIR(info.st_mode);
}

bool NameExists(const std::string& nativePath) {
    struct stat info;
    return lstat(nativePath.c_str(), &info) == 0;
}

// A drive prefix "X:" names the one root of the POSIX file system.
void DropDrive(std::string& path) {
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        path.erase(0, 2);
        if (!path.starts_with('/'))
            path.insert(0, 1, '/');
    }
}

// Fails, raising EFileError, when the file exists and is read-only.
void CheckWritable(const std::string& path, const std::string& native) {
    struct stat info;
    if (stat(native.c_str(), &info) == 0 && IsReadOnly(info))
        throw ReadOnlyError(path);
}

int OpenForWriting(const std::string& path, int flags) {
    const std::string native = NativePath(path);
    CheckWritable(path, native);
    int fd = -1;
    if (!AddName(native, [&] {
            fd = open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
            return fd >= 0;
        }))
        throw FileFailure("Cannot create file", path, LastOSErrorText());
    return fd;
}

// The slashed path with its doubled delimiters dropped, or its last name
// spelled as the folder spells it, when all other names exist as spelled, as
// they mostly do; empty when another name is missing. Costs a look or two.
std::string QuickSpelling(const std::string& slashed) {
    std::string path;
    for (char c : slashed)
        if (c != '/' || !path.ends_with('/'))
            path += c;
    const bool folder = path.size() > 1 && path.ends_with('/');
    if (folder)
        path.pop_back();
    if (!NameExists(path)) {
        const size_t nameStart = path.rfind('/') + 1; // npos + 1 is 0
        const std::string_view name = std::string_view(path).substr(nameStart);
        if (name.empty() || name == "." || name == "..")
            return {};
        const std::optional<std::string> found = FindSpelling(path.substr(0, nameStart), name);
        if (!found) // the folder is missing too
            return {};
        if (!found->empty())
            path.replace(nameStart, std::string::npos, *found);
    }
    return folder ? path + '/' : path;
}

bool ProcessRunning(std::uint32_t process) {
    return kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

// Calls `remove` with each name in the open folder that `maker` tells a
// program no longer running made.
template <typename Maker, typename Remove>
void ForLeftFiles(int folder, Maker maker, Remove remove) {
    const TListing handle = ListingOf(folder);
    if (!handle)
        return;
    while (const dirent* entry = readdir(handle.get())) {
        const std::optional<std::uint32_t> process = maker(entry->d_name);
        if (process && !ProcessRunning(*process))
            remove(entry->d_name);
    }
}

// The native folder ("" for the current one) opened for ForLeftFiles; -1
// when it cannot be.
int OpenFolder(const std::string& folder) {
    return open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Removes the temporary files that programs no longer running left.
void RemoveLeftoversIn(const std::string& folder) {
    const int fd = OpenFolder(folder);
    if (fd < 0)
        return;
    RemoveLeftoversAt(fd);
    close(fd);
}

// The path as spelled first: it mostly exists so, and NativePath would look
// at it once more before the open.
int OpenForReading(const std::string& path) {
    const int fd = open(DisplayPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    return open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
}

} // namespace

std::string DisplayPath(std::string_view path) {
    std::string slashed(path);
    std::ranges::replace(slashed, '\\', '/');
    DropDrive(slashed);
    return slashed;
}

std::string NativePath(std::string_view path) {
    const std::string slashed = DisplayPath(path);
    if (std::string quick = QuickSpelling(slashed); !quick.empty())
        return quick;

    std::string resolved = slashed.starts_with('/') ? "/" : "";
    bool missing = false; // below a missing name nothing can exist
    size_t start = 0;
    while (start < slashed.size()) {
        size_t end = std::min(slashed.find('/', start), slashed.size());
        std::string_view name = std::string_view(slashed).substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        std::string spelling(name);
        if (!missing && name != "." && name != ".." && !NameExists(resolved + spelling)) {
            const std::optional<std::string> found = FindSpelling(resolved, name);
            missing = !found || found->empty();
            if (!missing)
                spelling = *found;
        }
        resolved += spelling;
        resolved += '/';
    }
    if (!slashed.ends_with('/') && resolved.size() > 1)
        resolved.pop_back();
    return resolved;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(NativePath(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string ReadFileBytes(const std::string& path) {
    int fd = OpenForReading(path);
    if (fd < 0)
        throw FileFailure("Cannot open file", path, LastOSErrorText());
    return ReadAll(fd, path);
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    WriteAll(OpenForWriting(path, O_TRUNC), path, bytes);
}

void AppendFileBytes(const std::string& path, std::string_view bytes) {
    WriteAll(OpenForWriting(path, O_APPEND), path, bytes);
}

void AppendOwnFileBytes(const std::string& path, std::string_view bytes) {
    CheckWritable(path, NativePath(path));
    const auto fd = static_cast<int>(OpenOwnFile(path, TOwnFileUse::Append));
    if (fd < 0)
        throw FileFailure("Cannot create file", path, LastOSErrorText());
    WriteAll(fd, path, bytes);
}

namespace {

// No old file whose permissions a replacement keeps.
constexpr mode_t NoMode = static_cast<mode_t>(-1);

// The bytes into a new temporary file beside the native path (relative to the
// folder `at`), stored, and renamed over it, with `mode` unless it is NoMode;
// on any failure the temporary file goes and the old file stays.
void WriteBesideAndRename(const std::string& path, int at, const std::string& native,
                          std::string_view bytes, mode_t mode) {
    std::string temporary;
    const int fd = CreateTemporaryBeside(at, native, temporary);
    if (fd < 0)
        throw FileFailure("Cannot create file", path, LastOSErrorText());
    try {
        if (mode != NoMode && fchmod(fd, mode) != 0) {
            const std::string reason = LastOSErrorText();
            close(fd);
            throw FileFailure("Cannot write file", path, reason);
        }
        WriteAll(fd, path, bytes, true);
        if (renameat(at, temporary.c_str(), at, native.c_str()) != 0)
            throw FileFailure("Cannot write file", path, LastOSErrorText());
    } catch (...) {
        unlinkat(at, temporary.c_str(), 0);
        throw;
    }
}

// Replaces the file at the path (ReplaceFileBytes); with `ownFile` never the
// target of a link there.
void ReplaceBytes(const std::string& path, std::string_view bytes, bool ownFile) {
    const std::string slashed = DisplayPath(path);
    std::string folder = NativeFolderOf(slashed);
    const std::string name = slashed.substr(folder.size());
    const auto replace = [&](int at, const std::string& spelled, bool listed) {
        // One look at the old file, when there is one.
        struct stat info;
        bool exists = listed && fstatat(at, spelled.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        int where = at;
        std::string target = spelled;
        // A link's target is replaced, not the link; an own file's link, should
        // one have come since it was looked at, is replaced itself.
        if (exists && S_ISLNK(info.st_mode) && !ownFile) {
            const std::string link = folder + spelled;
            const std::unique_ptr<char, decltype(&free)> real(realpath(link.c_str(), nullptr),
                                                              &free);
            where = AT_FDCWD;
            target = real ? real.get() : link;
            exists = stat(target.c_str(), &info) == 0;
        }
        if (exists && IsReadOnly(info))
            throw ReadOnlyError(path);
        WriteBesideAndRename(path, where, target, bytes, exists ? info.st_mode & 07777 : NoMode);
    };
    // The folder as spelled first: it mostly exists so.
    for (bool spelledAsGiven : {true, false}) {
        if (!spelledAsGiven)
            folder = NativePath(folder);
        if (FirstReplacementIn(folder))
            RemoveLeftoversIn(folder);
        if (WriteInFolder(folder, name, replace))
            return;
    }
    throw FileFailure("Cannot create file", path, LastOSErrorText());
}

} // namespace

void ReplaceFileBytes(const std::string& path, std::string_view bytes) {
    ReplaceBytes(path, bytes, false);
}

void ReplaceOwnFileBytes(const std::string& path, std::string_view bytes) {
    CheckOwnFile(path);
    ReplaceBytes(path, bytes, true);
}

TStagedFile::TStagedFile(const std::string& path, std::string_view bytes)
    : Path(path), Target(NativePath(path)) {
    const std::string folder = NativeFolderOf(Target);
    if (FirstReplacementIn(folder))
        RemoveLeftoversIn(folder);
    const int fd = CreateTemporaryBeside(AT_FDCWD, Target, Temporary);
    if (fd < 0) {
        Temporary.clear(); // none was made
        throw FileFailure("Cannot create file", path, LastOSErrorText());
    }
    try {
        WriteAll(fd, path, bytes, true);
    } catch (...) {
        unlink(Temporary.c_str());
        throw;
    }
}

TStagedFile::~TStagedFile() {
    if (!Temporary.empty())
        unlink(Temporary.c_str());
}

void TStagedFile::PutInPlace() {
    if (rename(Temporary.c_str(), Target.c_str()) != 0)
        throw FileFailure("Cannot write file", Path, LastOSErrorText());
    Temporary.clear();
}

// Kept as ReplaceFileBytes names the folder: as spelled when it exists so.
TFolderKeptOpen::TFolderKeptOpen(const std::string& folder) {
    const std::string slashed = DisplayPath(folder);
    const std::string named = slashed.empty() || slashed.ends_with('/') ? slashed : slashed + '/';
    Folder = named;
    Kept = KeepFolderOpen(Folder);
    if (!Kept) {
        Folder = NativePath(named);
        Kept = KeepFolderOpen(Folder);
    }
}

TFolderKeptOpen::~TFolderKeptOpen() {
    if (Kept)
        CloseKeptFolder(Folder);
}

bool RemoveFile(const std::string& path) {
    const std::string native = NativePath(path);
    struct stat info;
    if (lstat(native.c_str(), &info) != 0 || S_ISDIR(info.st_mode) || IsReadOnly(info))
        return false;
    return unlink(native.c_str()) == 0;
}

void RenameFile(const std::string& from, const std::string& to, TRenameMode mode) {
    const std::string nativeFrom = NativePath(from);
    const std::string nativeTo = NativePath(to);
    if (!RenameAt(AT_FDCWD, nativeFrom, AT_FDCWD, nativeTo, mode))
        throw RenameFailure(from, to, LastOSErrorText());
}

void CheckNotReadOnly(const std::string& path) {
    struct stat info;
    if (lstat(NativePath(path).c_str(), &info) == 0 && !S_ISLNK(info.st_mode) && IsReadOnly(info))
        throw ReadOnlyError(path);
}

std::uint32_t ThisProcess() {
    return static_cast<std::uint32_t>(getpid());
}

TLeftBackups RemoveLeftBackups(const std::string& folder,
                               const std::function<bool(const std::string& path)>& kept) {
    const int fd = OpenFolder(NativePath(folder));
    if (fd < 0)
        return {};
    TLeftBackups left = RemoveLeftBackupsAt(fd, folder, kept);
    close(fd);
    return left;
}

void RemoveLeftoversAt(int folder) {
    ForLeftFiles(folder, TemporaryFileWriter,
                 [folder](const char* name) { unlinkat(folder, name, 0); });
}

TLeftBackups RemoveLeftBackupsAt(int folder, const std::string& shown,
                                 const std::function<bool(const std::string& path)>& kept) {
    TLeftBackups left;
    ForLeftFiles(folder, BackupFileMaker, [&](const char* name) {
        if (kept(shown + name))
            return;
        const bool removed = unlinkat(folder, name, 0) == 0;
        (removed ? left.Removed : left.Kept).push_back(shown + name);
    });
    return left;
}

bool LinkFile(const std::string& path, const std::string& link) {
    return ::link(NativePath(path).c_str(), NativePath(link).c_str()) == 0;
}

void FlushFolder(const std::string& folder) {
    const std::string native = NativePath(folder);
    const int fd = open(native.empty() ? "." : native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw FileFailure("Cannot open folder", folder, LastOSErrorText());
    const bool stored = fsync(fd) == 0;
    const std::string reason = stored ? std::string() : LastOSErrorText();
    close(fd);
    if (!stored)
        throw FileFailure("Cannot write folder", folder, reason);
}

void CreateFolder(const std::string& path) {
    const std::string native = NativePath(path);
    if (!AddName(native, [&native] { return mkdir(native.c_str(), 0777) == 0; }))
        throw FileFailure("Cannot create folder", path, LastOSErrorText());
}

std::string GetCurrentFolder() {
    std::unique_ptr<char, decltype(&free)> folder(getcwd(nullptr, 0), &free);
    if (!folder)
        throw EFileError("Cannot read the current folder. " + LastOSErrorText());
    return folder.get();
}

void SetCurrentFolder(const std::string& path) {
    if (chdir(NativePath(path).c_str()) != 0)
        throw FileFailure("Cannot change to folder", path, LastOSErrorText());
}

FileState StateOf(const struct stat& info) {
    if (S_ISDIR(info.st_mode))
        return {};
    return {true, static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

FileState ReadFileState(const std::string& path) {
    struct stat info;
    return stat(NativePath(path).c_str(), &info) == 0 ? StateOf(info) : FileState{};
}

FileState ReadNameState(const std::string& path) {
    struct stat info;
    return lstat(NativePath(path).c_str(), &info) == 0 ? StateOf(info) : FileState{};
}

FileState TStagedFile::State() const {
    struct stat info;
    return lstat(Temporary.c_str(), &info) == 0 ? StateOf(info) : FileState{};
}

std::optional<FolderIdentity> ReadFolderIdentity(const std::string& folder) {
    struct stat info;
    if (stat(NativePath(folder).c_str(), &info) != 0)
        return std::nullopt;
    return FolderIdentity{static_cast<std::uint64_t>(info.st_dev),
                          static_cast<std::uint64_t>(info.st_ino)};
}

std::vector<FolderEntry> ListFolder(const std::string& folder, std::string_view mask) {
    const int fd = OpenFolder(NativePath(folder));
    if (fd < 0)
        return {};
    std::vector<FolderEntry> entries = ListFolderAt(fd, mask);
    close(fd);
    return entries;
}

std::vector<FolderEntry> ListFolderAt(int folder, std::string_view mask) {
    std::vector<FolderEntry> entries;
    const TListing handle = ListingOf(folder);
    if (!handle)
        return entries;
    while (const dirent* entry = readdir(handle.get())) {
        std::string_view name = entry->d_name;
        if (name.starts_with('.') || !MatchesMask(name, mask))
            continue;
        const std::optional<bool> isFolder = IsFileOrFolder(dirfd(handle.get()), *entry);
        if (isFolder)
            entries.push_back({std::string(name), *isFolder});
    }
    return entries;
}
