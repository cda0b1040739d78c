#pragma once

#include <string>
#include <vector>

// What the stand-in compiler takes from its command line. Options that only
// steer real code generation (-B, -M, -Z, -$D-, -J..., -NS...) are accepted
// and have no effect.
struct DccOptions {
    std::string PackageSource;         // the one argument that is not an option
    std::vector<std::string> UnitPath; // -U, entries separated by semicolons
    std::vector<std::string> Defines;  // -D, symbols separated by semicolons
    std::string BplOutputFolder;       // -LE, as given; empty: next to the package source
    std::string DcpOutputFolder;       // -LN, as given; empty: next to the package source
};

// Raises EToolFatal for an unknown option, a missing package source or a second one.
DccOptions ParseDccCommandLine(const std::vector<std::string>& arguments);
