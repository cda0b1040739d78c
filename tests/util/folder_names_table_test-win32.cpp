// The native build's table of letter case against the system's comparison,
// for every unit of the Basic Multilingual Plane: the two builds match names
// alike only while the two agree.

#include "util/folder_names.h"
#include "util/posix/upcase_table.h"
#include "util/wide.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

std::string Utf8Of(char16_t unit) {
    return Utf8(std::wstring(1, static_cast<wchar_t>(unit)));
}

TEST(FolderNamesTableTest, SystemComparesEveryUnitAsTheNativeTable) {
    std::vector<char16_t> units;
    for (char32_t unit = 1; unit <= 0xFFFF; ++unit)
        if (unit < 0xD800 || unit > 0xDFFF)
            units.push_back(static_cast<char16_t>(unit));
    // In the system's order, the units it takes for one name stand together.
    std::ranges::sort(units, [](char16_t a, char16_t b) {
        const auto wideA = static_cast<wchar_t>(a);
        const auto wideB = static_cast<wchar_t>(b);
        return CompareStringOrdinal(&wideA, 1, &wideB, 1, TRUE) == CSTR_LESS_THAN;
    });
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        EXPECT_TRUE(SameFolderName(Utf8Of(unit), Utf8Of(WindowsUpcase(unit))))
            << "U+" << std::hex << static_cast<unsigned>(unit);
        if (i + 1 < units.size()) {
            EXPECT_EQ(SameFolderName(Utf8Of(unit), Utf8Of(units[i + 1])),
                      WindowsUpcase(unit) == WindowsUpcase(units[i + 1]))
                << "U+" << std::hex << static_cast<unsigned>(unit) << " and U+"
                << static_cast<unsigned>(units[i + 1]);
        }
    }
}

} // namespace
