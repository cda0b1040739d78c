#pragma once

#include "engine/package_folders.h"
#include "engine/recompile_request.h"

#include <array>
#include <cstdint>

// What the wizard knows of one IDE version. Its place in IdeVersions is the
// IDE index, the item index of the IDE list.
struct IdeVersion {
    // The IDE list's item text. The saved settings look it up by text, so it
    // is exact: two blanks before the parenthesis up to XE8, one from 10 Seattle on.
    const char* ListText;
    // Names the library folder "LibD" + number and the saved settings' sub-keys.
    std::int32_t CompilerNumber;
    // Names the IDE's registry keys and shared folders; there is no 13.0, and
    // 13 Florence follows its compiler number (37.0).
    const char* BdsNumber;
    bool HasX64;
    bool HasOSX32;
    // Where the IDE's package folders lie when its own settings name none.
    TPackageFolderLayout PackageFolders;

    constexpr bool Has(Platform platform) const {
        switch (platform) {
        case Platform::X32:
            return true;
        case Platform::X64:
            return HasX64;
        case Platform::OSX32:
            return HasOSX32;
        }
        return false;
    }
};

// One row per IDE version, oldest first.
inline constexpr std::array<IdeVersion, 13> IdeVersions = {{
    {"Embarcadero RAD Studio XE4  (Delphi, C++)", 18, "11.0", true, false,
     TPackageFolderLayout::RadStudio},
    {"Embarcadero RAD Studio XE5  (Delphi, C++)", 19, "12.0", true, false,
     TPackageFolderLayout::RadStudio},
    {"Embarcadero RAD Studio XE6  (Delphi, C++)", 20, "14.0", true, true,
     TPackageFolderLayout::RadStudio},
    {"Embarcadero RAD Studio XE7  (Delphi, C++)", 21, "15.0", true, true,
     TPackageFolderLayout::RadStudio},
    {"Embarcadero RAD Studio XE8  (Delphi, C++)", 22, "16.0", true, true,
     TPackageFolderLayout::RadStudio},
    {"Embarcadero RAD Studio 10 Seattle (Delphi, C++)", 23, "17.0", true, true,
     TPackageFolderLayout::RadStudio},
    {"Embarcadero RAD Studio 10.1 (Delphi, C++)", 24, "18.0", true, true,
     TPackageFolderLayout::RadStudio},
    {"Embarcadero RAD Studio 10.2 (Delphi, C++)", 25, "19.0", true, true,
     TPackageFolderLayout::RadStudio},
    {"Embarcadero RAD Studio 10.3 (Delphi, C++)", 26, "20.0", true, true,
     TPackageFolderLayout::RadStudio},
    {"Embarcadero RAD Studio 10.4 Sydney (Delphi, C++)", 27, "21.0", true, false,
     TPackageFolderLayout::Studio},
    {"Embarcadero RAD Studio 11 Alexandria (Delphi, C++)", 28, "22.0", true, false,
     TPackageFolderLayout::Studio},
    {"Embarcadero RAD Studio 12 Athens (Delphi, C++)", 29, "23.0", true, false,
     TPackageFolderLayout::Studio},
    {"Embarcadero RAD Studio 13 Florence (Delphi, C++)", 37, "37.0", true, false,
     TPackageFolderLayout::Studio},
}};
inline constexpr int IdeCount = static_cast<int>(IdeVersions.size());

// Whether the IDE of the index supports the platform of the index; false for
// a platform index outside the platform table.
constexpr bool SupportsPlatform(int ideIndex, int platformIndex) {
    return platformIndex >= 0 && platformIndex < PlatformCount &&
           IdeVersions[ideIndex].Has(static_cast<Platform>(platformIndex));
}
