#pragma once

#include "wizard/ide_versions.h"

#include <array>
#include <cstdint>
#include <string>

// The saved choices of one IDE version on one platform.
struct Trw_CompilerProps {
    std::string Compiler; // the IDE list's item text; names the IDE
    std::string TeeVer;   // "NotUse", "TeeChartStd", "TeeChart9", "TeeChartStd9" or empty
    std::string TeePath;
    std::string PVVer;
    std::string Language;
    bool tbUSE = false;
    bool mlUSE = false;
    std::string tbPath;
    std::string mlPath;
    std::int32_t PlatformNumber = 0; // the platform index (Platform), saved as "x64OS"
};

// One slot per IDE index and platform index.
using TCompilerSlots = std::array<std::array<Trw_CompilerProps, PlatformCount>, IdeCount>;
