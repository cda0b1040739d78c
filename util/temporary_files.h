#pragma once

// The names of the temporary files through which ReplaceFileBytes writes, and
// which folders this process has already cleared of leftovers. Shared by the
// POSIX and the Windows file layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The temporary file for a replacement, written by the process: hidden (a
// leading dot), named after the process and the attempt, and ending in
// TemporaryFileSuffix, e.g. ".4711-0.vrtmp". It does not repeat the file's
// name, so that a name or path as long as the system allows can be replaced.
std::string TemporaryFileName(std::uint32_t process, unsigned attempt);

inline constexpr std::string_view TemporaryFileSuffix = ".vrtmp";

// The process that wrote the temporary file of this name; nothing for any
// other name. Earlier versions named the file too (".pvx.bpl.4711-0.vrtmp"):
// their leftovers are told apart as well.
std::optional<std::uint32_t> TemporaryFileWriter(std::string_view name);

// The backup under which a run keeps a file it replaces, beside it: hidden
// like the temporary files, named after the process and a number, e.g.
// ".4711-0.vrbak", so that one a run could not remove never blocks another.
std::string BackupFileName(std::uint32_t process, unsigned number);

inline constexpr std::string_view BackupFileSuffix = ".vrbak";

// The process that made the backup of this name; nothing for any other name.
std::optional<std::uint32_t> BackupFileMaker(std::string_view name);

// This process's number, which its temporary files and backups carry
// (defined by each system's file layer).
std::uint32_t ThisProcess();

// A backup name (BackupFileName) of this process that no name in the folder
// (with its delimiter) has yet.
std::string NewBackupName(const std::string& folder);

// True the first time this process asks for the folder (a native path), so
// that leftovers are looked for once per folder, not once per file.
bool FirstReplacementIn(const std::string& folder);
