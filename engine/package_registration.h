#pragma once

#include <string>

// Enters a built design-time package in the IDE's "Known Packages" list under
// HKEY_CURRENT_USER\knownPackagesKey: removes every entry (with a description)
// that names a package file of the same file name in any folder, then writes
// packagePath = description. Logs what it did to the run log in workDir and
// returns the line for the message pane. Raises ERegistryError when the list
// cannot be read or the entry cannot be written.
std::string RegisterPackage(const std::string& workDir, const std::string& knownPackagesKey,
                            const std::string& packagePath, const std::string& description);
