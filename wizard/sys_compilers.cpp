#include "wizard/ide_catalogue.h"

namespace {

// The IDE's key under HKEY_LOCAL_MACHINE.
std::string IdeKeyOf(const IdeVersion& ide) {
    return std::string("SOFTWARE\\Embarcadero\\BDS\\") + ide.BdsNumber;
}

// The IDE's entry on one platform; rootDir and studioDir are the IDE's.
Trw_SysCompilerProps SysCompilerEntry(const IdeVersion& ide, Platform platform,
                                      const std::string& rootDir, const std::string& studioDir) {
    const PlatformRow& row = RowOf(platform);
    Trw_SysCompilerProps entry;
    // Only x32 registers design-time packages with the IDE.
    if (platform == Platform::X32)
        entry.KnownPackagesKey = ide.KnownPackagesKey;
    entry.RootDir = rootDir;
    entry.BplDir = studioDir + "\\BPL" + row.OutputSubFolder;
    entry.DcpDir = studioDir + "\\DCP" + row.OutputSubFolder;
    entry.IdeKey = IdeKeyOf(ide);
    entry.LibraryKey = std::string("Software\\Embarcadero\\BDS\\") + ide.BdsNumber + "\\Library\\" +
                       row.LibraryKey;
    return entry;
}

} // namespace

std::string StripTrailingBackslash(const std::string& text) {
    return text.ends_with('\\') ? text.substr(0, text.size() - 1) : text;
}

void FillSysCompilers(const std::string& commonDocsDir, TSysCompilerTable& sysCompilers,
                      const TLocalMachineReader& read) {
    for (int index = 0; index < IdeCount; ++index) {
        const IdeVersion& ide = IdeVersions[index];
        const std::string rootDir = StripTrailingBackslash(read(IdeKeyOf(ide), "RootDir"));
        const std::string studioDir = commonDocsDir + "\\RAD Studio\\" + ide.BdsNumber;
        for (int platformIndex = 0; platformIndex < PlatformCount; ++platformIndex) {
            const auto platform = static_cast<Platform>(platformIndex);
            sysCompilers[index][platformIndex] =
                ide.Has(platform) ? SysCompilerEntry(ide, platform, rootDir, studioDir)
                                  : Trw_SysCompilerProps{};
        }
    }
}
