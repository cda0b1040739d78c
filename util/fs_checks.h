#pragma once

// Looks at what a path names before it is read or listed: reading a pipe waits
// for a writer, reading a device may never end, and a folder that cannot be
// listed must not pass for an empty one. Paths have the Windows form, as in fs.h.

#include <string>

enum class TFileKind {
    None,    // nothing that can be opened there
    Regular, // a regular file, links followed
    Other,   // a folder, pipe, device or socket
};

TFileKind FileKindOf(const std::string& path);

// The whole file's bytes, when it is a regular file. Raises EFileError naming
// the path for a folder, pipe, device or socket (without reading it), and as
// ReadFileBytes does when it cannot be read.
std::string ReadRegularFileBytes(const std::string& path);

// Raises EFileError naming the folder and the reason when it cannot be listed
// (missing, not a folder, no permission).
void CheckFolderListable(const std::string& folder);
