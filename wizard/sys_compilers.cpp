#include "wizard/ide_catalogue.h"

#include "util/errors.h"

namespace {

// The IDE's key under HKEY_LOCAL_MACHINE.
std::string IdeKeyOf(const IdeVersion& ide) {
    return std::string("SOFTWARE\\Embarcadero\\BDS\\") + ide.BdsNumber;
}

// The IDE's root: its "RootDir" without a trailing backslash, or the error of
// a registry that cannot be read in RootDirError.
Trw_SysCompilerProps RootOf(const IdeVersion& ide, const TLocalMachineReader& read) {
    Trw_SysCompilerProps root;
    try {
        root.RootDir = StripTrailingBackslash(read(IdeKeyOf(ide), "RootDir"));
    } catch (const ERegistryError& error) {
        root.RootDirError = error.Message();
    }
    return root;
}

// The IDE's entry on one platform, on the IDE's root and studioDir.
Trw_SysCompilerProps SysCompilerEntry(const IdeVersion& ide, Platform platform,
                                      const Trw_SysCompilerProps& root,
                                      const std::string& studioDir) {
    const PlatformRow& row = RowOf(platform);
    Trw_SysCompilerProps entry = root;
    // Only x32 registers design-time packages with the IDE.
    if (platform == Platform::X32)
        entry.KnownPackagesKey = ide.KnownPackagesKey;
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
        const Trw_SysCompilerProps root = RootOf(ide, read);
        const std::string studioDir = commonDocsDir + "\\RAD Studio\\" + ide.BdsNumber;
        for (int platformIndex = 0; platformIndex < PlatformCount; ++platformIndex) {
            const auto platform = static_cast<Platform>(platformIndex);
            sysCompilers[index][platformIndex] =
                ide.Has(platform) ? SysCompilerEntry(ide, platform, root, studioDir)
                                  : Trw_SysCompilerProps{};
        }
    }
}
