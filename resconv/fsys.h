#pragma once

// The file system as the converter uses it: native paths, as the operating
// system spells them.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TFolderEntry {
    std::string Name;
    bool IsFolder = false; // a link to a folder counts as a folder
};

// The folder's entries in the order the system lists them, without "." and
// "..", hidden and system entries (on POSIX a name beginning with a dot is
// hidden). A folder that cannot be listed has none.
std::vector<TFolderEntry> ListFolder(const std::string& folder);

// What tells two paths to the same folder apart from paths to different ones,
// links followed; nullopt when the folder cannot be reached.
using TFolderIdentity = std::pair<std::uint64_t, std::uint64_t>;
std::optional<TFolderIdentity> FolderIdentity(const std::string& folder);

// The folder and the name, with one path delimiter between.
std::string JoinPath(const std::string& folder, const std::string& name);

// The last part of a path: the name without its folder.
std::string FileNameOf(const std::string& path);

// Raises EOSError when it cannot be found out.
std::string CurrentFolder();

// True for an existing file, false for a folder or nothing.
bool FileExists(const std::string& path);

// False when the file could not be deleted.
bool RemoveFile(const std::string& path);
