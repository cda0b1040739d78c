#pragma once

#include "sample/standins/contains_clause.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// What a stand-in build leaves behind. The ".bpl" is a minimal DLL of the
// platform (StandInDll) whose imports are the required packages' BPLs; its
// data and the ".dcp", a short text file, name what went into the build so
// that tests can see which options reached the compiler. The DCP also names
// the BPL ("Bpl: rtl370.bpl"), as a package that requires this one finds it.
struct PackageOutputs {
    std::string PackageName; // the source's name without extension
    std::string BplName;     // PackageName, its LIBSUFFIX, ".bpl"
    std::string PlatformName;
    std::vector<ContainedUnit> Units;
    std::vector<std::string> Defines;
    std::vector<std::string> RequiredBpls;
};

// The line of a stand-in DCP that names its package's BPL.
inline constexpr const char* DcpBplLine = "Bpl: ";

// Writes BplName into bplFolder and PackageName.dcp into dcpFolder,
// replacing earlier ones, with modification times `age` before the clock.
// Raises EToolFatal when a file cannot be written.
void WritePackageOutputs(const PackageOutputs& outputs, const std::filesystem::path& bplFolder,
                         const std::filesystem::path& dcpFolder, std::chrono::seconds age);
