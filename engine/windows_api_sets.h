#pragma once

// The API sets: module names such as "api-ms-win-core-file-l1-2-0.dll" that
// name no file, which Windows' loader maps to a module of its own.

#include <string_view>

// Whether Windows defines the API set the name stands for (letter case and
// the version's last number aside, with or without ".dll").
bool IsWindowsApiSet(std::string_view name);
