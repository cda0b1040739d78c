#include "sample/standins/package_outputs.h"

#include "sample/standins/pe_dll.h"
#include "sample/standins/tool_error.h"
#include "sample/standins/tool_paths.h"

#include <cctype>
#include <fstream>

namespace {

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ";") + name;
    return joined;
}

std::string Describe(const PackageOutputs& outputs, const std::string& kind) {
    std::vector<std::string> unitNames;
    for (const ContainedUnit& unit : outputs.Units)
        unitNames.push_back(unit.Name);
    std::vector<std::string> bpls;
    for (const RequiredPackage& package : outputs.Required)
        bpls.push_back(package.Bpl);
    return "Stand-in " + kind + " (not a real one)\r\n" + "Package: " + outputs.PackageName +
           "\r\n" + "Platform: " + outputs.PlatformName + "\r\n" + DcpUnitsLine +
           JoinNames(unitNames) + "\r\n" + "Defines: " + JoinNames(outputs.Defines) + "\r\n" +
           "Requires: " + JoinNames(bpls) + "\r\n";
}

// The stand-in DLL: an entry point per unit it contains, and from each
// required package those of the units its DCP lists, so that an older BPL
// built without one of them is refused as the real one would be. A package
// whose units are unknown is imported by the name every stand-in exports.
StandInDll PackageDll(const PackageOutputs& outputs) {
    // Any platform name other than exactly "Win64" gives a 32-bit DLL.
    StandInDll dll{outputs.PlatformName == "Win64",
                   outputs.BplName,
                   {},
                   "\r\n" + Describe(outputs, "runtime package")};
    for (const ContainedUnit& unit : outputs.Units)
        dll.Exports.push_back({UnitEntryPoint(unit.Name), ""});
    for (const RequiredPackage& package : outputs.Required) {
        StandInImport import(package.Bpl);
        // A new StandInImport already asks for "StandInPackage"; that default is dropped only when
        // there are known units to take its place.
        if (!package.Units.empty()) {
            import.Functions.clear();
            for (const std::string& unit : package.Units)
                import.Functions.push_back(UnitEntryPoint(unit));
        }
        dll.Imports.push_back(std::move(import));
    }
    return dll;
}

void WriteOutput(const std::filesystem::path& path, const std::string& content,
                 std::chrono::seconds age) {
    {
        // The inner scope closes the stream before the time is set, since a later write or close
        // could move it again. The explicit flush brings out write errors that buffering would
        // otherwise hide until the destructor.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out || !(out << content) || !out.flush())
            throw EToolFatal("F1039 Could not create output file '" + PathText(path) + "'");
    }
    // With age zero the file keeps the time the file system gave it.
    if (age.count() != 0) {
        std::error_code error;
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age,
                                         error);
        if (error)
            throw EToolFatal("F1039 Could not create output file '" + PathText(path) + "'");
    }
}

} // namespace

// Only a dot starts a new capital, so "pvxCore" becomes "@Pvxcore@Initialization$qqrv". Exports
// and imports both use this function, which keeps their names equal.
std::string UnitEntryPoint(const std::string& unit) {
    std::string name = "@";
    bool first = true;
    for (const char c : unit) {
        if (c == '.') {
            name += '@';
            first = true;
            continue;
        }
        // The character functions need a value in the unsigned char range; a negative char would
        // be undefined behaviour.
        const auto letter = static_cast<unsigned char>(c);
        name += static_cast<char>(first ? std::toupper(letter) : std::tolower(letter));
        first = false;
    }
    return name + "@Initialization$qqrv";
}

// The BPL is written first, so a failure at the DCP leaves the new BPL in place.
void WritePackageOutputs(const PackageOutputs& outputs, const std::filesystem::path& bplFolder,
                         const std::filesystem::path& dcpFolder, std::chrono::seconds age) {
    WriteOutput(bplFolder / Utf8Path(outputs.BplName), StandInDllBytes(PackageDll(outputs)), age);
    WriteOutput(dcpFolder / Utf8Path(outputs.PackageName + ".dcp"),
                Describe(outputs, "compiled package") + DcpBplLine + outputs.BplName + "\r\n", age);
}
