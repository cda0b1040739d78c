/*
 * Works inside one folder through an open descriptor, so that a later change to the path above it
 * cannot lead the work elsewhere. The constructor walks down from the root one level at a time and
 * keeps only the last descriptor. A file name to look at, read, rename or remove first goes
 * through Spelled, which finds the entry's actual letter case and refuses ambiguous names. TStaged
 * writes new bytes to a temporary file in the same folder, and PutInPlace renames it over the
 * target.
 */
#include "util/opened_folder.h"

#include "util/errors.h"
#include "util/folder_names.h"
#include "util/oserror.h"
#include "util/posix/file_descriptors.h"
#include "util/temporary_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Owns the descriptor of the level reached so far. As a finished member it is destroyed, and the
// descriptor closed, even when TOpenedFolder's constructor throws halfway.
struct TOpenedFolder::TLevels {
    int Fd = -1;

    ~TLevels() {
        if (Fd >= 0)
            close(Fd);
    }
};

namespace {

const char* const KeepOne = "Keep one of them, then start again";

// The entries of the open folder that are `name` ignoring letter case; an
// empty list when there are none, and the name as given when the folder
// cannot be listed (a folder that can be entered but not read): it is
// opened as spelled, still never through a link.
std::vector<std::string> SpellingsOf(int folder, std::string_view name) {
    const TListing listing = ListingOf(folder);
    if (!listing)
        return {std::string(name)};
    std::vector<std::string> found;
    while (const dirent* entry = readdir(listing.get()))
        if (SameFolderName(entry->d_name, name))
            found.emplace_back(entry->d_name);
    return found;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "\"" : ", \"") + name + "\"";
    return text;
}

// The descriptor of the level `name` below the open folder `parent`, never
// through a link. A mount point is no link here: only the system's
// administrator makes one, and the folder it shows is the one opened.
int OpenLevel(int parent, const std::string& folder, const std::string& level,
              std::string_view name) {
    // An exact spelling does not win: with "Src" and "SRC" in the parent, asking for "Src" finds
    // both and is refused.
    const std::vector<std::string> spellings = SpellingsOf(parent, name);
    if (spellings.size() > 1)
        throw LevelRefusal(folder, level,
                           "matches " + std::to_string(spellings.size()) +
                               " entries that differ only in letter case (" + Listed(spellings) +
                               "), which Windows takes for one. " + KeepOne);
    if (spellings.empty())
        throw LevelRefusal(folder, level, "does not exist");
    const int fd =
        openat(parent, spellings.front().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return fd;
    // Taken before fstatat, which may overwrite errno. The second look only finds a clearer
    // reason; whatever it shows, the level is refused.
    const std::string reason = LastOSErrorText();
    struct stat info;
    if (fstatat(parent, spellings.front().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode))
            throw LevelRefusal(folder, level, LinkLevel);
        if (!S_ISDIR(info.st_mode))
            throw LevelRefusal(folder, level, "is not a folder");
    }
    throw LevelRefusal(folder, level, reason);
}

// The folder's spelling of a name in it; the name as given when it has
// none. Raises EFileError for names that differ only in letter case.
std::string Spelled(int folder, const std::string& path, const std::string& name) {
    // A name without an entry comes back as given, so a new file gets the caller's spelling. With
    // "Unit1.pas" in the folder, "unit1.pas" comes back as "Unit1.pas".
    std::vector<std::string> spellings = SpellingsOf(folder, name);
    if (spellings.size() > 1)
        throw EFileError(
            "Cannot use \"" + DisplayPath(path) + "\": its folder holds " + Listed(spellings) +
            ", which differ only in letter case and Windows takes for one. " + KeepOne);
    return spellings.empty() ? name : std::move(spellings.front());
}

} // namespace

TOpenedFolder::TOpenedFolder(const std::string& folder) : Levels(std::make_unique<TLevels>()) {
    Folder = folder.ends_with('\\') || folder.ends_with('/') ? folder : folder + "\\";
    // A drive prefix stands for the root: "C:\Work\src" has become "C:\Work\src\" and now gives
    // "/Work/src/", so the walk opens "/", then "Work", then "src".
    std::string slashed = DisplayPath(Folder);
    // A relative path is walked from the root too, so the levels of the current folder are held to
    // the same rule about links.
    if (!slashed.starts_with('/'))
        slashed = GetCurrentFolder() + "/" + slashed;
    Levels->Fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Levels->Fd < 0)
        throw LevelRefusal(Folder, "/", LastOSErrorText());
    std::string level;
    for (std::size_t start = 1; start < slashed.size();) {
        const std::size_t end = std::min(slashed.find('/', start), slashed.size());
        const std::string_view name = std::string_view(slashed).substr(start, end - start);
        start = end + 1;
        // A doubled delimiter gives an empty name; like "." it stays on the same level.
        if (name.empty() || name == ".")
            continue;
        level += "/" + std::string(name);
        if (name == "..")
            throw LevelRefusal(Folder, level,
                               "climbs up, and the IDE's folders are opened only downwards");
        // The next level is opened before the old descriptor is closed: openat needs the parent,
        // and if OpenLevel throws, Levels still holds a valid descriptor to close.
        const int next = OpenLevel(Levels->Fd, Folder, level, name);
        close(Levels->Fd);
        Levels->Fd = next;
    }
}

// Defaulted here, where TLevels is complete, because deleting it through std::unique_ptr needs the
// full type.
TOpenedFolder::~TOpenedFolder() = default;

// A missing name and a failed look both give the default state, with Exists false. A link is
// described itself, not its target.
FileState TOpenedFolder::StateOf(const std::string& name) const {
    struct stat info;
    const std::string spelled = Spelled(Levels->Fd, PathOf(name), name);
    return fstatat(Levels->Fd, spelled.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? ::StateOf(info)
                                                                                 : FileState{};
}

TNameInfo TOpenedFolder::Look(const std::string& name) const {
    struct stat info;
    const std::string spelled = Spelled(Levels->Fd, PathOf(name), name);
    return fstatat(Levels->Fd, spelled.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? NameInfoOf(info)
                                                                                 : TNameInfo{};
}

std::string TOpenedFolder::ReadBytes(const std::string& name, std::uint64_t largest) const {
    const std::string path = PathOf(name);
    const std::string spelled = Spelled(Levels->Fd, path, name);
    // Never through a link, and never waiting for a pipe's writer.
    const int fd =
        openat(Levels->Fd, spelled.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            throw NotRegularFileError(path);
        throw FileFailure("Cannot open file", path, LastOSErrorText());
    }
    struct stat info;
    // Asked of the descriptor, so type and size belong to the very file that is read. A pipe opens
    // at once because of O_NONBLOCK and is refused here.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        throw NotRegularFileError(path);
    }
    // Tested before any byte is read; a size equal to `largest` passes.
    if (static_cast<std::uint64_t>(info.st_size) > largest) {
        close(fd);
        throw TooLargeFileError(path, largest);
    }
    return ReadAll(fd, path);
}

void TOpenedFolder::Rename(const std::string& from, const std::string& to, TRenameMode mode) const {
    const std::string spelledFrom = Spelled(Levels->Fd, PathOf(from), from);
    // Using the spelling of an existing target, Replace overwrites "Main.pas" when told
    // "main.pas", instead of adding a second entry that Spelled would refuse from then on.
    const std::string spelledTo = Spelled(Levels->Fd, PathOf(to), to);
    if (!RenameAt(Levels->Fd, spelledFrom, Levels->Fd, spelledTo, mode))
        throw RenameFailure(PathOf(from), PathOf(to), LastOSErrorText());
}

bool TOpenedFolder::Remove(const std::string& name) const {
    const std::string spelled = Spelled(Levels->Fd, PathOf(name), name);
    struct stat info;
    // POSIX unlinking asks for write permission on the folder, not on the file, so only this test
    // keeps a read-only file. A link is removed itself, never its target.
    if (fstatat(Levels->Fd, spelled.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(info.st_mode) || IsReadOnly(info))
        return false;
    return unlinkat(Levels->Fd, spelled.c_str(), 0) == 0;
}

std::vector<FolderEntry> TOpenedFolder::List(std::string_view mask) const {
    return ListFolderAt(Levels->Fd, mask);
}

TLeftBackups
TOpenedFolder::RemoveLeftBackups(const std::function<bool(const std::string& path)>& kept) const {
    return RemoveLeftBackupsAt(Levels->Fd, Folder, kept);
}

struct TOpenedFolder::TStaged::TFile {
    std::string Temporary; // relative to the folder; empty once put in place
};

// Name takes the spelling of an existing entry, so that PutInPlace replaces that entry.
// PutInPlace, State and the destructor reach the temporary file through the folder's descriptor,
// which must stay open until this object is gone.
TOpenedFolder::TStaged::TStaged(const TOpenedFolder& folder, const std::string& name,
                                std::string_view bytes)
    : Folder(folder), Name(Spelled(folder.Levels->Fd, folder.PathOf(name), name)),
      File(std::make_unique<TFile>()) {
    const int at = Folder.Levels->Fd;
    const std::string path = Folder.PathOf(name);
    if (FirstReplacementIn(Folder.Path()))
        RemoveLeftoversAt(at);
    const int fd = CreateTemporaryBeside(at, Name, File->Temporary);
    if (fd < 0) {
        File->Temporary.clear(); // none was made
        throw FileFailure("Cannot create file", path, LastOSErrorText());
    }
    try {
        WriteAll(fd, path, bytes, true);
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so the temporary file
        // must be removed here.
        unlinkat(at, File->Temporary.c_str(), 0);
        throw;
    }
}

TOpenedFolder::TStaged::~TStaged() {
    if (!File->Temporary.empty())
        unlinkat(Folder.Levels->Fd, File->Temporary.c_str(), 0);
}

void TOpenedFolder::TStaged::PutInPlace() {
    const int at = Folder.Levels->Fd;
    // Both names lie in the same folder, so the new file takes the old one's place in one step,
    // without copying.
    if (renameat(at, File->Temporary.c_str(), at, Name.c_str()) != 0)
        throw FileFailure("Cannot write file", Folder.PathOf(Name), LastOSErrorText());
    // Cleared only after success: when the rename fails, the destructor still finds the name and
    // removes the file.
    File->Temporary.clear();
}

// Of use only before PutInPlace: afterwards Temporary is empty, the look fails and the file counts
// as absent.
FileState TOpenedFolder::TStaged::State() const {
    struct stat info;
    return fstatat(Folder.Levels->Fd, File->Temporary.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
               ? ::StateOf(info)
               : FileState{};
}
