#pragma once

// Looks at what a path names before it is read or listed: reading a pipe waits
// for a writer, reading a device may never end, and a folder that cannot be
// listed must not pass for an empty one. Paths have the Windows form, as in fs.h.

#include "util/errors.h"

#include <cstdint>
#include <string>

enum class TFileKind {
    None,    // nothing that can be opened there
    Regular, // a regular file, links followed
    Other,   // a folder, pipe, device or socket
};

TFileKind FileKindOf(const std::string& path);

// The whole file's bytes, when it is a regular file of at most `largest`
// bytes. Raises EFileError naming the path for a folder, pipe, device or
// socket, or a larger file (without reading it), and as ReadFileBytes does
// when it cannot be read.
std::string ReadRegularFileBytes(const std::string& path, std::uint64_t largest = UINT64_MAX);
// Its errors for a name that is no regular file, and for a larger file.
EFileError NotRegularFileError(const std::string& path);
EFileError TooLargeFileError(const std::string& path, std::uint64_t largest);

// Raises EFileError naming the folder and the reason when it cannot be listed
// (missing, not a folder, no permission).
void CheckFolderListable(const std::string& folder);

// What a name is itself: a link (on Windows any reparse point: a symbolic
// link, a junction) is not followed.
enum class TNameKind {
    None,   // nothing of that name
    File,   // a regular file
    Link,   // a symbolic link (dangling or not), or a reparse point
    Folder, // a folder
    Other,  // a pipe, device or socket
};

struct TNameInfo {
    TNameKind Kind = TNameKind::None;
    bool ReadOnly = false;   // a file's read-only attribute; on POSIX: its owner may not write
    std::uint32_t Names = 0; // a file's names (hard links)
};

TNameInfo LookAtName(const std::string& path);

// The program's own files (its lock file, its logs, the output it hands the
// programs it starts) are opened where they lie and never through a link:
// such a name is refused when it is a link, a folder, a pipe, device or
// socket, or a file with a second name elsewhere, whose bytes a write would
// change. The error names the path and says what to do.
EFileError OwnFileRefusal(const std::string& path, const TNameInfo& name);
// Nothing, or a file of one name, is a file of the program's own.
bool IsOwnFileName(const TNameInfo& name);
// Raises OwnFileRefusal unless IsOwnFileName.
void CheckOwnFile(const std::string& path);

// How a file of the program's own is opened, created when missing.
enum class TOwnFileUse {
    Append,  // for writing at its end (a log)
    Rewrite, // for writing from empty (the output handed to a program it starts)
    Lock,    // for reading and writing as it is, shared with other programs (a lock file)
};

inline constexpr std::intptr_t InvalidOwnFile = -1;

// Opens the file of the program's own for the use: a file descriptor, on
// Windows a file handle (not inheritable), which the caller closes. Raises
// OwnFileRefusal for a name that is none (also one that became a link or a
// folder meanwhile: the open itself follows no link); returns InvalidOwnFile,
// with the system's error for LastOSErrorText, when it cannot be opened.
std::intptr_t OpenOwnFile(const std::string& path, TOwnFileUse use);
