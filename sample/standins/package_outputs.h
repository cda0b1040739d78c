#pragma once

#include "sample/standins/contains_clause.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// What a stand-in build leaves behind. The ".bpl" and ".dcp" are short text
// files, not real packages: they name what went into the build so that tests
// can see which options reached the compiler.
struct PackageOutputs {
    std::string PackageName; // the source's name without extension
    std::string PlatformName;
    std::vector<ContainedUnit> Units;
    std::vector<std::string> Defines;
};

// Writes PackageName.bpl into bplFolder and PackageName.dcp into dcpFolder,
// replacing earlier ones, with modification times `age` before the clock.
// Raises EToolFatal when a file cannot be written.
void WritePackageOutputs(const PackageOutputs& outputs, const std::filesystem::path& bplFolder,
                         const std::filesystem::path& dcpFolder, std::chrono::seconds age);
