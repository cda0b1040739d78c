#pragma once

#include "sample/standins/dcc_options.h"

#include <filesystem>
#include <ostream>
#include <string>

// "Compiles" the package that the options name, relative to the current
// folder: checks that every contained unit can be found, prints the messages
// that the source's {standin: ...} directives ask for, and, when nothing
// failed, writes the package's ".bpl" and ".dcp" (next to the source, or into
// the -LE and -LN folders) and prints the closing "N lines" line.
// A required package's BPL is the one its DCP names, found as the real
// compiler finds it: in the package's folder, the -LN folder, on the -U path,
// or in the IDE's "lib\<platform>\release" beside the compiler's "Bin"
// folder (`compiler` is the compiler's own path); without a DCP, its name
// and ".bpl".
// Returns the exit status. Raises EToolFatal for what ends the compile early.
int CompilePackage(const DccOptions& options, const std::string& platformName,
                   const std::filesystem::path& compiler, std::ostream& out);
