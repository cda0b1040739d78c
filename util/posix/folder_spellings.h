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
