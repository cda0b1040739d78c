// A compiler and resource compiler that take no time: given a package source
// as its first argument that is not an option, it writes the package's ".bpl"
// (an x86 DLL that imports nothing, so the run's load check passes it) and
// ".dcp" into the current folder; given anything else it does nothing.

#include "sample/standins/pe_dll.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument.starts_with("-") || !argument.ends_with(".dpk"))
            continue;
        const std::string name = argument.substr(0, argument.size() - 4);
        std::ofstream(name + ".bpl", std::ios::binary)
            << StandInDllBytes({false, name + ".bpl", {}, "bpl"});
        std::ofstream(name + ".dcp") << "dcp\n";
        std::printf("%s: 1 lines\n", argument.c_str());
        return 0;
    }
    return 0;
}
