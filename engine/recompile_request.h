#pragma once

#include <array>
#include <string>

// The platforms a library can be rebuilt for. Each value is the platform's
// index: its item index in the platform list and the number saved as "x64OS".
enum class Platform { X32, X64, OSX32 };

// What one platform is called and where its files and settings lie.
struct PlatformRow {
    const char* ListText;          // the platform list's item text
    const char* LogSuffix;         // after the IDE's name in the run log's header
    const char* SettingsKeySuffix; // after "comp" and the compiler number in the saved settings
    const char* CompilerFile;      // the IDE's command-line compiler in its "Bin" folder
    const char* LibraryKey;        // below the IDE's "Library" key
    const char* OutputSubFolder;   // below the IDE's "BPL" and "DCP" folders
    bool Listed;                   // the platform list offers it
};

// One row per platform, in the order of the platform index.
inline constexpr std::array<PlatformRow, 3> Platforms = {{
    {"x32", "", "", "dcc32.exe", "Win32", "", true},
    {"x64", " x64", "x64", "dcc64.exe", "Win64", "\\Win64", true},
    {"OSX32", " OSX32", "OSX32", "dccosx.exe", "OSX32", "\\OSX32", false},
}};
inline constexpr int PlatformCount = static_cast<int>(Platforms.size());

constexpr int PlatformIndex(Platform platform) {
    return static_cast<int>(platform);
}

// The platform's row. A request filled by hand may hold any number: one
// outside the table raises Exception, since no compiler builds for it.
const PlatformRow& RowOf(Platform platform);

// One IDE version on one platform: where it keeps its known packages and its
// root, BPL and DCP folders. Filled by the IDE catalogue, copied into a run's request.
struct Trw_SysCompilerProps {
    // Where design-time packages of this platform are registered: "Known
    // Packages" on x32, "Known Packages x64" (the 64-bit IDE's list) on x64.
    std::string KnownPackagesKey;
    std::string RootDir;
    // Why "RootDir" could not be read (the registry's error); empty when it was
    // read, or is missing.
    std::string RootDirError;
    // The default BPL and DCP folders; the IDE's own settings may name others
    // (see ResolvePackageFolders).
    std::string BplDir;
    std::string DcpDir;
    // The IDE's key under HKEY_LOCAL_MACHINE that holds "RootDir".
    std::string IdeKey;
    // The IDE's library settings of this platform under HKEY_CURRENT_USER,
    // whose value "Search Path" is the Delphi library path.
    std::string LibraryKey;
    // The IDE's user-defined variables under HKEY_CURRENT_USER, which its
    // folder settings may name as macros.
    std::string EnvironmentKey;
    // The IDE's shared folder below the shared documents folder, the value of
    // $(BDSCOMMONDIR) unless the user's variables override it.
    std::string SharedDir;
};

// The choices of one recompile run, taken from the wizard window when the run
// starts; the run never reads the window's controls again, and never changes
// the request: what follows from it is the run's plan (run_plan.h).
struct RecompileRequest {
    std::string WorkDir; // the library's installation folder, ending in a backslash
    int CompilerIndex = 0;
    std::string CompilerTitle;
    int CompilerVersion = 0; // its decimal text is in the names of the script's folders and files
    std::string LibDir;      // the library folder "LibD" + CompilerVersion, no trailing backslash
    Platform TargetPlatform = Platform::X32;
    Trw_SysCompilerProps SysProps;
    std::string Edition;
    std::string Language; // the folder under "Res" the steps take; empty when none is selected
    bool UseTee = false;
    bool TeeAddOn = false;
    std::string TeeName; // the TeeChart symbol
    std::string TeePath;
    bool UseTabrix = false;
    std::string TabrixPath;
    bool UseMacrolet = false;
    std::string MacroletPath;
    bool DebugInfo = false;
    bool InstallPackages = false;
    bool RecompileMainPack = false;
    bool RecompileChartPack = false;
    bool RecompileExportPack = false;
    bool RecompileTabrixPack = false;
    bool RecompileTabrixChartPack = false;
    std::string SystemDir; // no trailing backslash
    std::string VersionText;
};

// The three folder boxes a run may send the user back to.
enum class FolderBox { TeeChart, Tabrix, Macrolet };
