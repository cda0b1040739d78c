#pragma once

// What other programs hold that a run is about to replace: a running program
// file and files kept open.

#include <cstdint>
#include <optional>
#include <string>

// The number of a running process whose program file is `programPath` (a
// Windows-form path; letter case ignored), or nothing. A process whose
// program file cannot be queried is passed over. Raises EOSError when the
// processes cannot be listed at all.
std::optional<std::uint32_t> FindRunningProgram(const std::string& programPath);

// True when the existing file cannot be opened for writing without sharing
// because another program has it open. A missing file, or one that fails for
// another reason, is not in use. POSIX does not lock files: never true there.
bool FileInUse(const std::string& path);
