#pragma once

#include "sample/standins/dcc_options.h"

#include <ostream>
#include <string>

// "Compiles" the package that the options name, relative to the current
// folder: checks that every contained unit can be found, prints the messages
// that the source's {standin: ...} directives ask for, and, when nothing
// failed, writes the package's ".bpl" and ".dcp" (next to the source, or into
// the -LE and -LN folders) and prints the closing "N lines" line.
// Returns the exit status. Raises EToolFatal for what ends the compile early.
int CompilePackage(const DccOptions& options, const std::string& platformName, std::ostream& out);
