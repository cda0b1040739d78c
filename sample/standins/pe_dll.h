#pragma once

#include <string>
#include <vector>

// A module a stand-in imports and the functions it takes from it, by name;
// by default "StandInPackage", which every stand-in exports, since a loader
// may pass over an import of nothing.
struct StandInImport {
    StandInImport(const char* module) : Module(module) {}
    StandInImport(std::string module) : Module(std::move(module)) {}
    StandInImport(std::string module, std::vector<std::string> functions)
        : Module(std::move(module)), Functions(std::move(functions)) {}
    std::string Module; // a file name, e.g. "rtl370.bpl"
    std::vector<std::string> Functions{"StandInPackage"};
};

// A function a stand-in exports besides "StandInPackage": at a data word, or
// forwarded ("module.Name").
struct StandInExport {
    std::string Name;
    std::string Forwarder;
};

// A stand-in package as Windows sees a real one: a minimal but valid DLL of
// its platform, with a little code (a DllMain that returns TRUE), whose
// import table names the packages it requires and whose export table names
// what it exports.
struct StandInDll {
    StandInDll(bool x64, std::string name, std::vector<StandInImport> imports = {},
               std::string text = {})
        : X64(x64), Name(std::move(name)), Imports(std::move(imports)), Text(std::move(text)) {}
    bool X64 = false;
    std::string Name;                        // its own file name, e.g. "rtl370.bpl"
    std::vector<StandInImport> Imports;      // e.g. "rtl370.bpl", "FMXpvxd37.bpl"
    std::string Text;                        // what went into the build, kept in its data
    std::vector<StandInExport> Exports;      // the name table holds them sorted
    std::vector<StandInImport> DelayImports; // loaded at their first call
};

std::string StandInDllBytes(const StandInDll& dll);
