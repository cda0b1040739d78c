#pragma once

#include <string_view>

// Whether two folder or file names (UTF-8) name the same entry to Windows:
// letter case ignored as the file system ignores it, unit by unit of UTF-16,
// in every script ("ελληνικά" is "Ελληνικά", "Jürgen" is "JÜRGEN"). Nothing
// else is folded: "ß" is not "SS", final "ς" is not "Σ", "ı" is not "I", and
// letters beyond U+FFFF keep their case. The Windows build asks the system;
// the native build keeps the same table, made from Unicode data, and compares
// bytes that are no UTF-8 as they are.
bool SameFolderName(std::string_view a, std::string_view b);
