#pragma once

// Files and folders with the attributes that the code under test must respect.

#include <filesystem>
#include <string>

// The full path as std::filesystem reaches it also past 260 characters: with
// the long-path prefix on Windows, as it is on POSIX.
std::filesystem::path ReachablePath(const std::string& fullPath);

// Creates a file that the platform treats as hidden (a dot-name on POSIX, the
// hidden attribute on Windows) in the Windows-form folder and returns its bare name.
std::string CreateHiddenFile(const std::string& folder, const std::string& baseName);

// Creates a folder that the platform treats as hidden under the native folder;
// returns its name.
std::string CreateHiddenFolder(const std::string& nativeFolder, const std::string& baseName);

// Sets or clears the read-only attribute (on POSIX the owner's write permission).
void SetReadOnly(const std::string& path, bool readOnly);

// Creates a named pipe (a FIFO) at the native path; false where the platform
// has none in its file system (Windows).
bool MakePipe(const std::filesystem::path& path);
