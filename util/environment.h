#pragma once

// The process environment's variables, in UTF-8 like every other text inside.
// On Windows they are read in UTF-16: the C runtime's narrow getenv gives
// them in the ANSI code page, so "C:\Users\Jürgen" would come out in
// Windows-1252 bytes and "Ελένη" as "?".

#include <optional>
#include <string>

// The variable's value; none when it is not set.
std::optional<std::string> EnvironmentVariable(const std::string& name);
