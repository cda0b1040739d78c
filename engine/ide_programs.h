#pragma once

#include <string>
#include <vector>

// The IDE's own programs below its RootDir: the IDE "bin\bds.exe", and from
// RAD Studio 12.3 on also its 64-bit edition "bin64\bds.exe".

// Both programs' paths, the 32-bit one first, whether they exist or not.
std::vector<std::string> IdeProgramPaths(const std::string& rootDir);

// The 64-bit edition's program.
std::string X64IdeProgram(const std::string& rootDir);
