#pragma once

#include <string>

// Adds `folder` at the end of the IDE's Delphi library path, the value
// "Search Path" of HKEY_CURRENT_USER\libraryKey: a list separated by
// semicolons. Nothing changes when an entry already names the folder (letter
// case, surrounding blanks, double quotes and one trailing backslash are not
// counted), or when the value holds another type than a plain string; every
// other entry keeps its place and spelling. A missing key or value is created.
// Logs what it did to the run log in workDir and returns the same line for
// the message pane. Raises ERegistryError when the value cannot be written.
std::string AddToLibraryPath(const std::string& workDir, const std::string& libraryKey,
                             const std::string& folder);
