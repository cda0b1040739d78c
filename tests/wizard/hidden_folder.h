#pragma once

#include <string>

// Creates a folder that the platform treats as hidden (a dot-name on POSIX,
// the hidden attribute on Windows) under the native folder; returns its name.
std::string CreateHiddenFolder(const std::string& nativeFolder, const std::string& baseName);
