#include "wizard/ide_catalogue.h"

namespace {

// The BDS numbers name each IDE's registry keys and shared folders; there is no 13.0.
const std::array<const char*, IdeCount> BdsNumbers = {"11.0", "12.0", "14.0", "15.0", "16.0",
                                                      "17.0", "18.0", "19.0", "20.0"};

// Where each platform's packages go below "RAD Studio\<BDS number>\BPL" and "...\DCP".
const std::array<const char*, PlatformCount> PlatformSubFolders = {"", "\\Win64", "\\OSX32"};

// The platform's key below the IDE's "Library" key.
const std::array<const char*, PlatformCount> LibraryPlatforms = {"Win32", "Win64", "OSX32"};

bool Supports(int ide, int platform) {
    return platform == 0 || (platform == 1 && HasX64[ide]) || (platform == 2 && HasOSX32[ide]);
}

} // namespace

std::string StripTrailingBackslash(const std::string& text) {
    return text.ends_with('\\') ? text.substr(0, text.size() - 1) : text;
}

void FillSysCompilers(const std::string& commonDocsDir, TSysCompilerTable& sysCompilers,
                      const TLocalMachineReader& read) {
    for (int ide = 0; ide < IdeCount; ++ide) {
        const std::string bds = BdsNumbers[ide];
        const std::string ideKey = "SOFTWARE\\Embarcadero\\BDS\\" + bds;
        const std::string rootDir = StripTrailingBackslash(read(ideKey, "RootDir"));
        const std::string studioDir = commonDocsDir + "\\RAD Studio\\" + bds;
        for (int platform = 0; platform < PlatformCount; ++platform) {
            Trw_SysCompilerProps& entry = sysCompilers[ide][platform];
            entry = {};
            if (!Supports(ide, platform))
                continue;
            // Only x32 registers design-time packages with the IDE.
            if (platform == 0)
                entry.KnownPackagesKey = "Software\\Embarcadero\\BDS\\" + bds + "\\Known Packages";
            entry.RootDir = rootDir;
            entry.BplDir = studioDir + "\\BPL" + PlatformSubFolders[platform];
            entry.DcpDir = studioDir + "\\DCP" + PlatformSubFolders[platform];
            entry.IdeKey = ideKey;
            entry.LibraryKey =
                "Software\\Embarcadero\\BDS\\" + bds + "\\Library\\" + LibraryPlatforms[platform];
        }
    }
}
