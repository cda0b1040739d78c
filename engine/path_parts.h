#pragma once

#include <string>

// Parts of a Windows-form path, split at the last backslash or colon.

// The folder part including its delimiter; empty when there is none.
std::string FolderPart(const std::string& path);
// The file name after the folder part.
std::string NamePart(const std::string& path);
// The path with the file name's extension (from its last dot) replaced; a
// name without a dot gets the extension appended.
std::string ChangeExtension(const std::string& path, const std::string& extension);
