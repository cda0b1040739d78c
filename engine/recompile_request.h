#pragma once

#include "engine/sys_compiler_props.h"

#include <string>

// The choices of one recompile run, taken from the wizard window when the run
// starts; the run never reads the window's controls again.
struct RecompileRequest {
    std::string WorkDir; // the library's installation folder, ending in a backslash
    int CompilerIndex = 0;
    std::string CompilerTitle;
    int CompilerVersion = 0; // its decimal text is the value of %VER%, %IVER% and %PVER%
    std::string LibDir;      // "LibD" + CompilerVersion, no trailing backslash
    int PlatformIndex = 0;   // 0 x32, 1 x64, 2 OSX32
    Trw_SysCompilerProps SysProps;
    std::string Edition;
    std::string Language; // value of %LANG%; empty when no language is selected
    bool UseTee = false;
    bool TeeAddOn = false;
    std::string TeeName; // value of %TEE%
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
    bool Visible = false;
};
