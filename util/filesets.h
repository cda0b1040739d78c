#pragma once

// File sets: a folder and a list of Windows wildcard masks separated by spaces.
// Every function works on one folder and never descends into sub-folders;
// hidden and system files are never touched.

#include <string>
#include <string_view>
#include <vector>

// Fills `list` with the pieces of `text` between separators. Two separators in
// a row give an empty piece; a single trailing separator adds none.
void SplitString(std::string_view text, std::vector<std::string>& list, char separator);

bool IsDirectory(const std::string& path);

// Copies by content, replacing the target whole (ReplaceFileBytes): when the
// copy fails the target stays as it was. Raises EFileError naming the file
// when the source cannot be read or the target cannot be written, also when
// the target's folder does not exist.
void CopyFileWhole(const std::string& source, const std::string& target);

// CopyFileWhole, but a target whose folder does not exist is skipped silently.
void CopyOneFile(const std::string& source, const std::string& target);

// Copies each plain file of `sourceFolder` that matches an include mask, in
// mask order, unless its name also matches an exclude mask.
void CopyFileSet(const std::string& sourceFolder, const std::string& targetFolder,
                 std::string_view includeMasks, std::string_view excludeMasks);

// Deletes each plain file matching one of the masks; failures pass silently.
void DeleteFileSet(const std::string& folder, std::string_view masks);

// Deletes each plain file matching none of the masks; failures pass silently.
void DeleteAllExcept(const std::string& folder, std::string_view keepMasks);

// The operating system's system folder, without a trailing delimiter. POSIX has
// none: there it is the folder named by the environment variable
// VR_SYSTEM_FOLDER, or "/windows/system32", which normally does not exist, so
// that copies into it are skipped.
std::string GetSystemFolder();

// The system folder of 64-bit programs: on 64-bit Windows the real System32,
// which a 32-bit program reaches as "<Windows folder>\Sysnative"; elsewhere
// GetSystemFolder. POSIX: GetSystemFolder.
std::string GetSystemFolder64();

// The Windows folder, without a trailing delimiter. POSIX: the folder named by
// the environment variable VR_WINDOWS_FOLDER, or "/windows".
std::string GetWindowsFolder();

// The search path that programs started on this desktop inherit, entries
// separated by ';': the environment variable PATH. POSIX has no Windows
// search path: there it is the variable VR_IDE_PATH, empty when unset.
std::string InheritedSearchPath();
