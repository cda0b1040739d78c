#pragma once

// The names of the temporary files through which ReplaceFileBytes writes, and
// which folders this process has already cleared of leftovers. Shared by the
// POSIX and the Windows file layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The temporary file for a replacement of `name`, written by the process:
// hidden (a leading dot), named after the file, the process and the attempt,
// and ending in TemporaryFileSuffix, e.g. ".FMXpvxd18.bpl.4711-0.vrtmp".
std::string TemporaryFileName(std::string_view name, std::uint32_t process, unsigned attempt);

inline constexpr std::string_view TemporaryFileSuffix = ".vrtmp";

// The process that wrote the temporary file of this name; nothing for any
// other name.
std::optional<std::uint32_t> TemporaryFileWriter(std::string_view name);

// True the first time this process asks for the folder (a native path), so
// that leftovers are looked for once per folder, not once per file.
bool FirstReplacementIn(const std::string& folder);
