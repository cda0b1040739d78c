#pragma once

#include "sample/standins/contains_clause.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// A package a build requires: the BPL its DCP names and the units the DCP
// lists (none when no DCP was found).
struct RequiredPackage {
    std::string Bpl;
    std::vector<std::string> Units;
};

// What a stand-in build leaves behind. The ".bpl" is a minimal DLL of the
// platform (StandInDll) that exports an entry point per unit it contains and
// imports those of the required packages' units from their BPLs; its
// data and the ".dcp", a short text file, name what went into the build so
// that tests can see which options reached the compiler. The DCP also names
// the BPL ("Bpl: rtl370.bpl"), as a package that requires this one finds it.
struct PackageOutputs {
    std::string PackageName; // the source's name without extension
    std::string BplName;     // PackageName, its LIBSUFFIX, ".bpl"
    std::string PlatformName;
    std::vector<ContainedUnit> Units;
    std::vector<std::string> Defines;
    std::vector<RequiredPackage> Required;
};

// The lines of a stand-in DCP that name its package's BPL and its units
// ("Units: pvxCore;pvxControls").
inline constexpr const char* DcpBplLine = "Bpl: ";
inline constexpr const char* DcpUnitsLine = "Units: ";

// The entry point a package exports for one of its units, in Delphi's mangled
// form: each part of the unit's dotted name with a capital first letter and
// the rest in lower case, then "Initialization$qqrv", all parts led by "@"
// ("FMX.Types": "@Fmx@Types@Initialization$qqrv").
std::string UnitEntryPoint(const std::string& unit);

// Writes BplName into bplFolder and PackageName.dcp into dcpFolder,
// replacing earlier ones, with modification times `age` before the clock.
// Raises EToolFatal when a file cannot be written.
void WritePackageOutputs(const PackageOutputs& outputs, const std::filesystem::path& bplFolder,
                         const std::filesystem::path& dcpFolder, std::chrono::seconds age);
