// Stand-in for the IDE's command-line Delphi compiler (dcc32.exe, dcc64.exe):
// enough of its behaviour for the recompile run to be tested end to end.

#include "sample/standins/compile_package.h"
#include "sample/standins/dcc_options.h"
#include "sample/standins/standin_main.h"
#include "sample/standins/tool_paths.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#ifndef STANDIN_PLATFORM
#error "STANDIN_PLATFORM names the target platform, Win32 or Win64"
#endif

int StandInMain(int argc, char** argv) {
    std::cout << "Embarcadero Delphi for " STANDIN_PLATFORM " compiler version 0.0 (stand-in)\n";
    try {
        DccOptions options = ParseDccCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        return CompilePackage(options, STANDIN_PLATFORM, ToolPath(argv[0]), std::cout);
    } catch (const std::exception& fatal) {
        std::cout << "Fatal: " << fatal.what() << "\n";
        return 1;
    }
}
