#pragma once

// The case-insensitive half of NativePath: how a folder spells a name. A few
// folder listings are kept between calls, each trusted only while the folder's
// identity and times are unchanged, so that naming many new files in one folder
// does not read that folder once per file.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The folder's spelling of `name` ignoring letter case, the smallest in byte
// order when there are several; empty when there is none, and none at all when
// the folder cannot be read. `folder` is a native path that ends in '/', or
// empty for the current folder.
std::optional<std::string> FindSpelling(const std::string& folder, std::string_view name);

// Calls `add`, which creates the last name of the native path in its folder and
// returns false when that fails, and adds the name to the folder's kept listing,
// so that this process's own creations cost no new listing.
bool AddName(const std::string& nativePath, const std::function<bool()>& add);

// Calls `write` with the open folder, the name as the folder spells it
// ignoring letter case (as given when it has no such entry) and whether the
// folder has it, all from one look at the folder, and keeps the listing
// current with the name added. False, without the call, when the folder cannot
// be opened or read; exceptions of `write` pass. Costs no look at the name
// itself, which mostly is new.
bool WriteInFolder(
    const std::string& folder, std::string_view name,
    const std::function<void(int folder, const std::string& name, bool listed)>& write);

// Keeps the folder (a native path ending in '/') open until CloseKeptFolder,
// and WriteInFolder uses that handle. False when it cannot be opened. While
// kept, the path is taken to name that folder: a folder that another program
// renames or replaces meanwhile is not noticed.
bool KeepFolderOpen(const std::string& folder);
void CloseKeptFolder(const std::string& folder);
