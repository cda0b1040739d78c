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

// The IDE's key under HKEY_CURRENT_USER.
std::string UserKeyOf(const IdeVersion& ide) {
    return std::string("Software\\Embarcadero\\BDS\\") + ide.BdsNumber;
}

// The list of the IDE's edition that loads the platform's design-time
// packages: the 32-bit IDE's on x32, the 64-bit IDE's on x64.
std::string KnownPackagesKeyOf(const IdeVersion& ide, Platform platform) {
    switch (platform) {
    case Platform::X32:
        return UserKeyOf(ide) + "\\Known Packages";
    case Platform::X64:
        return UserKeyOf(ide) + "\\Known Packages x64";
    case Platform::OSX32:
        break;
    }
    return {};
}

// The IDE's entry on one platform, on the IDE's root.
Trw_SysCompilerProps SysCompilerEntry(const IdeVersion& ide, Platform platform,
                                      const Trw_SysCompilerProps& root,
                                      const std::string& commonDocsDir) {
    const TPackageFolders folders =
        DefaultPackageFolders(commonDocsDir, ide.BdsNumber, ide.PackageFolders, platform);
    Trw_SysCompilerProps entry = root;
    entry.KnownPackagesKey = KnownPackagesKeyOf(ide, platform);
    entry.BplDir = folders.BplDir;
    entry.DcpDir = folders.DcpDir;
    entry.IdeKey = IdeKeyOf(ide);
    entry.LibraryKey = UserKeyOf(ide) + "\\Library\\" + RowOf(platform).LibraryKey;
    entry.EnvironmentKey = UserKeyOf(ide) + "\\Environment Variables";
    entry.SharedDir = IdeSharedFolder(commonDocsDir, ide.BdsNumber);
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
        for (int platformIndex = 0; platformIndex < PlatformCount; ++platformIndex) {
            const auto platform = static_cast<Platform>(platformIndex);
            sysCompilers[index][platformIndex] =
                ide.Has(platform) ? SysCompilerEntry(ide, platform, root, commonDocsDir)
                                  : Trw_SysCompilerProps{};
        }
    }
}
