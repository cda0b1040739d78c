#pragma once

// The unattended program's options that choose the targets of a run over
// several IDEs and platforms: "--all" (every installed IDE whose package
// sources the library holds, on x32 and x64), "--ide 29,37" (compiler
// numbers) and "--platform x32,x64"; a value may also follow "=". Without
// them the run is the one of the saved settings, as before.

#include "engine/recompile_request.h"
#include "util/errors.h"

#include <vector>

struct TTargetOptions {
    bool AllIdes = false;
    std::vector<int> CompilerNumbers; // as given, in their order
    std::vector<Platform> Platforms;

    bool Given() const { return AllIdes || !CompilerNumbers.empty() || !Platforms.empty(); }
};

// An option of the targets without its value, or with one it cannot take:
// a usage error.
class ETargetOptionError : public Exception {
  public:
    using Exception::Exception;
};

// Takes the target options out of the arguments (argv's form: the program
// first; the options before a "--"), leaving the others in their order.
// Raises ETargetOptionError for a missing or bad value, or "--all" beside "--ide".
TTargetOptions TakeTargetOptions(std::vector<char*>& arguments);

// The help's lines on these options.
extern const char* const TargetOptionsHelp;
