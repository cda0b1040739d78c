#pragma once

// The POSIX file layer's pieces that work on open descriptors, shared by the
// path-based calls of fs.h and the opened folders of opened_folder.h, so that
// both write, rename, read and list the same way.

#include "util/errors.h"
#include "util/fs.h"
#include "util/fs_checks.h"

#include <dirent.h>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// The file system's failure to do `what` with the path, and the reason.
EFileError FileFailure(const char* what, const std::string& path, const std::string& reason);

// The Windows read-only attribute's counterpart: the owner may not write.
// Checked explicitly because the POSIX rules let root write and delete anyway.
bool IsReadOnly(const struct stat& info);

FileState StateOf(const struct stat& info);
TNameInfo NameInfoOf(const struct stat& info);

// Writes the bytes and closes the file; `flush` waits until they are stored.
// Raises EFileError naming the path.
void WriteAll(int fd, const std::string& path, std::string_view bytes, bool flush = false);

// The whole file's bytes from the open file, which it closes. Raises
// EFileError naming the path.
std::string ReadAll(int fd, const std::string& path);

// A new file beside the native path (relative to the folder `at`) under a name
// no other file has: created exclusively and never through a link that
// happens to bear the name. -1 with errno when it cannot be made.
int CreateTemporaryBeside(int at, const std::string& native, std::string& temporary);

// Renames within or between the folders `fromAt` and `toAt` as RenameFile
// does; false with errno when it fails.
bool RenameAt(int fromAt, const std::string& from, int toAt, const std::string& to,
              TRenameMode mode);

// The error of a rename that failed, naming both (Windows form) and the reason.
EFileError RenameFailure(const std::string& from, const std::string& to, const std::string& reason);

struct TCloseListing {
    void operator()(DIR* listing) const { closedir(listing); }
};
using TListing = std::unique_ptr<DIR, TCloseListing>;

// The open folder's listing from its start, on a descriptor of its own;
// null when it cannot be read.
TListing ListingOf(int folder);

// The entries of the open folder as ListFolder gives them.
std::vector<FolderEntry> ListFolderAt(int folder, std::string_view mask);

// Removes the temporary files that programs no longer running left in the
// open folder.
void RemoveLeftoversAt(int folder);

// RemoveLeftBackups for the open folder, whose files are named in the result
// after `shown` (the folder as the caller names it, with its delimiter).
TLeftBackups RemoveLeftBackupsAt(int folder, const std::string& shown,
                                 const std::function<bool(const std::string& path)>& kept);
