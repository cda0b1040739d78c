#include "sample/standins/package_outputs.h"

#include "sample/standins/pe_dll.h"
#include "sample/standins/tool_error.h"
#include "sample/standins/tool_paths.h"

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
    return "Stand-in " + kind + " (not a real one)\r\n" + "Package: " + outputs.PackageName +
           "\r\n" + "Platform: " + outputs.PlatformName + "\r\n" +
           "Units: " + JoinNames(unitNames) + "\r\n" + "Defines: " + JoinNames(outputs.Defines) +
           "\r\n" + "Requires: " + JoinNames(outputs.RequiredBpls) + "\r\n";
}

void WriteOutput(const std::filesystem::path& path, const std::string& content,
                 std::chrono::seconds age) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out || !(out << content) || !out.flush())
            throw EToolFatal("F1039 Could not create output file '" + PathText(path) + "'");
    }
    if (age.count() != 0) {
        std::error_code error;
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age,
                                         error);
        if (error)
            throw EToolFatal("F1039 Could not create output file '" + PathText(path) + "'");
    }
}

} // namespace

void WritePackageOutputs(const PackageOutputs& outputs, const std::filesystem::path& bplFolder,
                         const std::filesystem::path& dcpFolder, std::chrono::seconds age) {
    const StandInDll dll{outputs.PlatformName == "Win64",
                         outputs.BplName,
                         {outputs.RequiredBpls.begin(), outputs.RequiredBpls.end()},
                         "\r\n" + Describe(outputs, "runtime package")};
    WriteOutput(bplFolder / Utf8Path(outputs.BplName), StandInDllBytes(dll), age);
    WriteOutput(dcpFolder / Utf8Path(outputs.PackageName + ".dcp"),
                Describe(outputs, "compiled package") + DcpBplLine + outputs.BplName + "\r\n", age);
}
