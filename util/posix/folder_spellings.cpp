#include "util/posix/folder_spellings.h"

#include "util/text.h"

#include <dirent.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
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

std::optional<FolderStamp> StampOf(const std::string& folder) {
    struct stat info;
    if (stat(FolderArgument(folder), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return FolderStamp{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim};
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
};

Listings& KeptListings() {
    static Listings listings;
    return listings;
}

} // namespace

std::optional<std::string> FindSpelling(const std::string& folder, std::string_view name) {
    Listings& kept = KeptListings();
    const std::lock_guard lock(kept.Lock);
    // Stamped before reading: a change while the folder is read moves the stamp.
    const std::optional<FolderStamp> stamp = StampOf(folder);
    if (!stamp)
        return std::nullopt;
    auto listing = kept.ByFolder.find(folder);
    if (listing == kept.ByFolder.end() || !SameStamp(listing->second.Stamp, stamp)) {
        std::optional<Spellings> names = ReadSpellings(folder);
        if (!names)
            return std::nullopt; // not kept: the reason, such as too many open files, may pass
        if (listing == kept.ByFolder.end() && kept.ByFolder.size() >= MostFolders)
            kept.ByFolder.clear();
        listing = kept.ByFolder.insert_or_assign(folder, Listing{*stamp, std::move(*names)}).first;
    }
    const auto found = listing->second.Names.find(LowerCaseAscii(name));
    return found == listing->second.Names.end() ? std::string() : found->second;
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
