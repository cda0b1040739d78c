#pragma once

#include "engine/ide_changes.h"

#include <string>
#include <vector>

// What a run enters in the IDE's registry under HKEY_CURRENT_USER: its
// design-time packages and the library folder on its library path.

// Enters a built design-time package in the IDE's "Known Packages" list under
// HKEY_CURRENT_USER\knownPackagesKey: removes every entry (with a description)
// that names a package file of the same file name in any folder, then writes
// packagePath = description, through `changes`. The IDE skips a package
// listed in its "Disabled Packages" (for "Known Packages x64": "Disabled
// Packages x64", beside it), whatever its known packages say: every entry
// there for a package file of the same name goes too, through `changes`.
// Logs what it did to the run log in workDir and returns the lines for the
// message pane: "Installed package <path> (<description>)", then
// "Re-enabled <path> (the IDE had disabled it)" for each entry it removed from
// the disabled ones. Raises ERegistryError when a list cannot be read or the
// entry cannot be written.
std::vector<std::string> RegisterPackage(const std::string& workDir,
                                         const std::string& knownPackagesKey,
                                         const std::string& packagePath,
                                         const std::string& description, TIdeChanges& changes);

// Adds `folder` at the end of the IDE's Delphi library path, the value
// "Search Path" of HKEY_CURRENT_USER\libraryKey: a list separated by
// semicolons. Nothing changes when an entry already names the folder (letter
// case, surrounding blanks, double quotes and one trailing backslash are not
// counted), or when the value holds another type than a plain string; every
// other entry keeps its place and spelling. A missing key or value is created,
// through `changes`.
// Logs what it did to the run log in workDir and returns the same line for
// the message pane. Raises ERegistryError when the value cannot be written.
// The IDE's list of disabled packages beside its known packages key:
// "...\Disabled Packages", or "...\Disabled Packages x64" for "...\Known Packages x64".
std::string DisabledPackagesKey(const std::string& knownPackagesKey);

std::string AddToLibraryPath(const std::string& workDir, const std::string& libraryKey,
                             const std::string& folder, TIdeChanges& changes);
