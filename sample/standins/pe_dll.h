#pragma once

#include <string>
#include <vector>

// A stand-in package as Windows sees a real one: a minimal but valid DLL of
// its platform whose import table names the packages it requires. Each
// stand-in DLL exports one symbol, "StandInPackage", and imports it from
// every module it names, since a loader may pass over an import of nothing.
struct StandInDll {
    bool X64 = false;
    std::string Name;                 // its own file name, e.g. "rtl370.bpl"
    std::vector<std::string> Imports; // file names, e.g. "rtl370.bpl", "FMXpvxd37.bpl"
    std::string Text;                 // what went into the build, kept in its data
};

std::string StandInDllBytes(const StandInDll& dll);
