#include "util/folder_names.h"

#include "util/wide.h"

#include <windows.h>

bool SameFolderName(std::string_view a, std::string_view b) {
    const std::wstring wideA = Utf16(a);
    const std::wstring wideB = Utf16(b);
    // The file system's own comparison: its upcase table, no locale.
    return CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}
