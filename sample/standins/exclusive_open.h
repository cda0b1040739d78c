#pragma once

#include <string>

// Opens an existing file for reading and writing without sharing it and keeps
// it open until the program ends, as a program that has a runtime package
// loaded does on Windows. POSIX shares every open file. False when the file
// cannot be opened.
bool OpenWithoutSharing(const std::string& path);
