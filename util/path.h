#pragma once

#include <string>
#include <string_view>

// Parts of a Windows-form path as scripts and requests name files: split at
// the last backslash or colon.

// The file name after the folder part.
std::string NamePart(const std::string& path);
// The path with the file name's extension (from its last dot) replaced; a
// name without a dot gets the extension appended.
std::string ChangeExtension(const std::string& path, const std::string& extension);

// The folder part including its delimiter, empty when there is none; the
// folders may also end in a forward slash, as Windows accepts and the native
// build's own folders give them.
std::string FolderPart(std::string_view path);
// The name after that folder part.
std::string NamePartAtAnyDelimiter(std::string_view path);

// The name in the folder: a backslash between them unless the folder is empty
// or already ends in a delimiter (a drive's colon included). The one way
// paths are joined.
std::string JoinPath(const std::string& folder, std::string_view name);

// A path or registry key as compared, letter case and delimiters aside:
// backslashes only, lower case, no trailing delimiter.
std::string ComparedPath(std::string_view path);
