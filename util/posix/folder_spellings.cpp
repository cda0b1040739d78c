#include "util/posix/folder_spellings.h"

#include "util/text.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// One state of a folder. The change time moves with every change of the
// entries, and unlike the modification time no program can set it back (as
// tar or rsync do), so both are compared. Device and inode tell a folder that
// was replaced, or a relative path taken in another current folder. Linux
// before 6.13 stamps times by the clock tick, so a change in the tick of an
// earlier look goes unseen until the next change; since then, a change after
// a look always gets a later time.
struct FolderStamp {
    dev_t Device;
    ino_t Inode;
    timespec Modified;
    timespec Changed;
};

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameStamp(const FolderStamp& a, const std::optional<FolderStamp>& b) {
    return b && a.Device == b->Device && a.Inode == b->Inode && SameTime(a.Modified, b->Modified) &&
           SameTime(a.Changed, b->Changed);
}

const char* FolderArgument(const std::string& folder) {
    return folder.empty() ? "." : folder.c_str();
}

FolderStamp StampOf(const struct stat& info) {
    return FolderStamp{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim};
}

std::optional<FolderStamp> StampOf(const std::string& folder) {
    struct stat info;
    if (stat(FolderArgument(folder), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return StampOf(info);
}

std::optional<FolderStamp> StampOfOpen(int folder) {
    struct stat info;
    if (fstat(folder, &info) != 0)
        return std::nullopt;
    return StampOf(info);
}

// Lower-cased name -> the smallest of its spellings in byte order.
using Spellings = std::unordered_map<std::string, std::string>;

void AddSpelling(Spellings& spellings, std::string_view name) {
    const auto [entry, added] = spellings.try_emplace(LowerCaseAscii(name), name);
    if (!added && name < entry->second)
        entry->second = name;
}

std::optional<Spellings> ReadSpellings(const std::string& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(FolderArgument(folder)), &closedir);
    if (!handle)
        return std::nullopt;
    Spellings spellings;
    while (const dirent* entry = readdir(handle.get()))
        AddSpelling(spellings, entry->d_name);
    return spellings;
}

struct Listing {
    FolderStamp Stamp;
    Spellings Names;
};

// The kept listings by native folder path. A run names files in a handful of
// folders; should more come, all are dropped rather than tracking their use.
constexpr std::size_t MostFolders = 32;

struct Listings {
    std::mutex Lock; // the process runner's worker threads resolve paths too
    std::unordered_map<std::string, Listing> ByFolder;
    std::unordered_map<std::string, int> KeptOpen; // folder -> handle
};

Listings& KeptListings() {
    static Listings listings;
    return listings;
}

// The folder's kept listing, read anew unless it is still current with the stamp.
// Nothing when the folder cannot be read. Called with the listings locked.
Listing* CurrentListing(Listings& kept, const std::string& folder, const FolderStamp& stamp) {
    auto listing = kept.ByFolder.find(folder);
    if (listing != kept.ByFolder.end() && SameStamp(listing->second.Stamp, stamp))
        return &listing->second;
    std::optional<Spellings> names = ReadSpellings(folder);
    if (!names)
        return nullptr; // not kept: the reason, such as too many open files, may pass
    if (listing == kept.ByFolder.end() && kept.ByFolder.size() >= MostFolders)
        kept.ByFolder.clear();
    return &kept.ByFolder.insert_or_assign(folder, Listing{stamp, std::move(*names)}).first->second;
}

std::optional<std::string> Spelling(const Listing& listing, std::string_view name) {
    const auto found = listing.Names.find(LowerCaseAscii(name));
    return found == listing.Names.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

std::optional<std::string> FindSpelling(const std::string& folder, std::string_view name) {
    Listings& kept = KeptListings();
    const std::lock_guard lock(kept.Lock);
    // Stamped before reading: a change while the folder is read moves the stamp.
    const std::optional<FolderStamp> stamp = StampOf(folder);
    if (!stamp)
        return std::nullopt;
    const Listing* listing = CurrentListing(kept, folder, *stamp);
    if (!listing)
        return std::nullopt;
    return Spelling(*listing, name).value_or(std::string());
}

bool KeepFolderOpen(const std::string& folder) {
    const int handle = open(FolderArgument(folder), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    Listings& kept = KeptListings();
    const std::lock_guard lock(kept.Lock);
    if (const auto [entry, added] = kept.KeptOpen.try_emplace(folder, handle); !added) {
        close(entry->second);
        entry->second = handle;
    }
    return true;
}

void CloseKeptFolder(const std::string& folder) {
    Listings& kept = KeptListings();
    const std::lock_guard lock(kept.Lock);
    if (const auto entry = kept.KeptOpen.find(folder); entry != kept.KeptOpen.end()) {
        close(entry->second);
        kept.KeptOpen.erase(entry);
    }
}

bool WriteInFolder(const std::string& folder, std::string_view name,
                   const std::function<void(int, const std::string&, bool)>& write) {
    Listings& kept = KeptListings();
    const std::lock_guard lock(kept.Lock);
    // The folder's handle, opened for this write unless it is kept open: the
    // looks at the folder cost no walk of its path, and the write names its
    // files relative to it.
    int opened = -1;
    int handle = -1;
    if (const auto keptOpen = kept.KeptOpen.find(folder); keptOpen != kept.KeptOpen.end())
        handle = keptOpen->second;
    else
        handle = opened = open(FolderArgument(folder), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const std::unique_ptr<const int, void (*)(const int*)> closer(&opened, [](const int* fd) {
        if (*fd >= 0)
            close(*fd);
    });
    const std::optional<FolderStamp> stamp = StampOfOpen(handle);
    if (!stamp)
        return false;
    // Without a current listing, a name that exists as spelled needs none:
    // a single file replaced in a large folder costs no reading of it.
    const auto keptListing = kept.ByFolder.find(folder);
    struct stat info;
    if ((keptListing == kept.ByFolder.end() || !SameStamp(keptListing->second.Stamp, stamp)) &&
        fstatat(handle, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        write(handle, std::string(name), true);
        return true;
    }
    Listing* listing = CurrentListing(kept, folder, *stamp);
    if (!listing)
        return false;
    const std::optional<std::string> spelling = Spelling(*listing, name);
    write(handle, spelling.value_or(std::string(name)), spelling.has_value());
    // As in AddName: current before the write, current after it with the name.
    if (const std::optional<FolderStamp> after = StampOfOpen(handle)) {
        listing->Stamp = *after;
        AddSpelling(listing->Names, name);
    }
    return true;
}

bool AddName(const std::string& nativePath, const std::function<bool()>& add) {
    std::string_view path = nativePath;
    if (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    const std::size_t delimiter = path.rfind('/'); // npos + 1 is 0: the current folder
    const std::string folder(path.substr(0, delimiter + 1));
    const std::string_view name = path.substr(delimiter + 1);

    Listings& kept = KeptListings();
    const std::lock_guard lock(kept.Lock);
    const auto listing = kept.ByFolder.find(folder);
    // A listing current just before the creation is current after it with the
    // name added. Another process's change in the moment between the two looks
    // would go unseen; the runs wait for their compilers, which create nothing then.
    const bool current =
        listing != kept.ByFolder.end() && SameStamp(listing->second.Stamp, StampOf(folder));
    if (!add())
        return false;
    if (!current)
        return true;
    if (const std::optional<FolderStamp> after = StampOf(folder)) {
        listing->second.Stamp = *after;
        AddSpelling(listing->second.Names, name);
    }
    return true;
}
