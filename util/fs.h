#pragma once

// The file system as the rest of the system sees it. Every path here has the
// Windows form (backslashes, any letter case); the native build maps it onto
// the POSIX file system through NativePath, the Windows build uses it as is.

#include "util/errors.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Windows-form path as the operating system's own path: on POSIX a
// backslash is a delimiter and each existing name is matched ignoring case;
// a name that does not exist keeps its spelling. A drive prefix such as "C:"
// stands for the root folder "/", the only root POSIX has; POSIX paths pass
// through. Identity on Windows.
std::string NativePath(std::string_view path);

// The path as messages and logs show it: on POSIX with "/" as the only
// delimiter and a drive prefix read as NativePath reads it (letter case as
// given, nothing looked up). Identity on Windows.
std::string DisplayPath(std::string_view path);
// The same in double quotes, as messages name a file.
std::string QuotedPath(std::string_view path);

// True for an existing file, false for a folder or nothing.
bool FileExists(const std::string& path);

// The whole file's bytes. Raises EFileError naming the file when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Creates or empties the file and writes the bytes. Raises EFileError, also for
// a read-only file (on POSIX: one whose owner lacks the write permission).
void WriteFileBytes(const std::string& path, std::string_view bytes);

// Writes a file whole or not at all, the one way files that replace others
// are written. The bytes go to a temporary file in the file's own folder,
// created exclusively (never through an existing link) under a hidden name no
// other file has, which names the file and this process and ends in ".vrtmp";
// it is flushed to disk and then renamed over the file (on POSIX with the old
// file's permissions, and a link's target is replaced). On any failure the
// temporary file is removed, the old file stays as it was, and EFileError names
// the file and the reason; a read-only file is refused. The first replacement
// of a process in a folder removes the temporary files there that programs no
// longer running left (killed while they wrote); those of running programs stay.
void ReplaceFileBytes(const std::string& path, std::string_view bytes);

struct FileState;

// A file's new bytes written whole beside it, not yet in its place: as
// ReplaceFileBytes writes them (a hidden temporary file, flushed to disk), so
// that the one step left, PutInPlace, needs no room. The temporary file goes
// when the object ends without it. For a replacement that must first move the
// old file aside.
class TStagedFile {
  public:
    // Raises EFileError naming the file and the reason (no room, no access).
    TStagedFile(const std::string& path, std::string_view bytes);
    ~TStagedFile();
    TStagedFile(const TStagedFile&) = delete;
    TStagedFile& operator=(const TStagedFile&) = delete;

    // Renames the new file to the path (as it was spelled when staged),
    // replacing what is there now. Raises EFileError.
    void PutInPlace();
    // The new file's state before PutInPlace; the rename keeps its identity.
    FileState State() const;

  private:
    std::string Path;
    std::string Target;    // the operating system's path
    std::string Temporary; // empty once put in place
};

// The same for a file of the program's own (its run log): never through a
// link. Raises OwnFileRefusal (fs_checks.h) for a name that is no file of its
// own, before anything is written, and EFileError as ReplaceFileBytes does.
void ReplaceOwnFileBytes(const std::string& path, std::string_view bytes);

// Keeps a folder open while it lives, so that replacing many files in it
// costs no new look-up of the folder's path for each (on POSIX; on Windows it
// does nothing). Nothing when the folder cannot be opened.
class TFolderKeptOpen {
  public:
    explicit TFolderKeptOpen(const std::string& folder);
    ~TFolderKeptOpen();
    TFolderKeptOpen(const TFolderKeptOpen&) = delete;
    TFolderKeptOpen& operator=(const TFolderKeptOpen&) = delete;

  private:
    std::string Folder; // as the file layer names it ("" for the current one)
    bool Kept = false;
};

// Appends the bytes, creating the file when missing. Raises EFileError.
void AppendFileBytes(const std::string& path, std::string_view bytes);
// The same for a file of the program's own (OpenOwnFile, fs_checks.h).
void AppendOwnFileBytes(const std::string& path, std::string_view bytes);

// Deletes a file; false when it could not be deleted (missing, read-only, in use).
bool RemoveFile(const std::string& path);

// Gives the existing file `path` the second name `link` (a hard link), which
// keeps its bytes when `path` is later replaced or deleted. False when the file
// system cannot (another volume, no hard links) or `link` exists already.
bool LinkFile(const std::string& path, const std::string& link);

// Whether an existing rename target is replaced (on Windows only a file).
enum class TRenameMode { NoReplace, Replace };

// Gives the file the new name `to`, on the same volume: one step that needs
// no room, keeps the file's bytes, attributes and identity, and works for a
// read-only file and on Windows for a loaded one. A link is renamed itself,
// never followed. Raises EFileError naming both and the reason, also when
// `to` exists and mode is NoReplace.
void RenameFile(const std::string& from, const std::string& to, TRenameMode mode);

// Raises EFileError "Cannot create file ... The file is read-only", as
// ReplaceFileBytes does, when the name is marked read-only (on POSIX: its
// owner lacks the write permission); a link is looked at itself.
void CheckNotReadOnly(const std::string& path);
// Its error for the path.
EFileError ReadOnlyError(const std::string& path);

// What the backups (BackupFileName) that programs no longer running left in
// a folder came to: those removed and those that still cannot be, by path.
struct TLeftBackups {
    std::vector<std::string> Removed;
    std::vector<std::string> Kept;
};

// Removes the backups that programs no longer running left in the folder
// (with its delimiter); those of running programs, and those for whose path
// `kept` says true (asked after the backup was found), stay and are not listed.
TLeftBackups RemoveLeftBackups(const std::string& folder,
                               const std::function<bool(const std::string& path)>& kept);

// Waits until the names made, renamed or removed in the folder are stored on
// disk, so that a replaced file survives a power failure under its name.
// Windows' renames here are written through already. Raises EFileError.
void FlushFolder(const std::string& folder);

// Creates one folder level. Raises EFileError.
void CreateFolder(const std::string& path);

std::string GetCurrentFolder();
// Raises EFileError when the folder cannot be entered.
void SetCurrentFolder(const std::string& path);

// What tells one version of a file from another: absent, or its size, last
// write time (to the file system's own step) and identity (device and inode;
// volume and file index on Windows). A file written, replaced or created
// between two looks shows two different states, whatever the clocks say.
struct FileState {
    bool Exists = false;
    std::uint64_t Size = 0;
    std::int64_t WriteTime = 0; // nanoseconds since 1970; 100 ns steps since 1601 on Windows
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    bool operator==(const FileState&) const = default;
};

// The state of the file; a folder or nothing counts as absent.
FileState ReadFileState(const std::string& path);
// The same of the name itself: a link's own state, never its target's.
FileState ReadNameState(const std::string& path);

struct FolderEntry {
    std::string Name; // bare name, as the file system spells it
    bool IsFolder = false;
};

// The entries of a folder whose names match the Windows wildcard mask, in the
// order the file system returns them; "." and "..", hidden and system entries
// are left out (on POSIX a name beginning with a dot is hidden). A folder that
// does not exist lists nothing.
std::vector<FolderEntry> ListFolder(const std::string& folder, std::string_view mask);

// What tells two paths to the same folder apart from paths to different ones,
// links followed: device and inode (volume and file index on Windows).
struct FolderIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    auto operator<=>(const FolderIdentity&) const = default;
};

// The folder's identity; nothing when it cannot be reached.
std::optional<FolderIdentity> ReadFolderIdentity(const std::string& folder);

// Windows file-name wildcard match: '*' any run, '?' one character, letter case
// ignored, "*.*" matches every name.
bool MatchesMask(std::string_view name, std::string_view mask);
