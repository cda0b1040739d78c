#include "tests/e2e/sample_copy.h"

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

fs::path LaidOutSample() {
    const char* folder = std::getenv("VR_E2E_SAMPLE");
    if (!folder || !*folder)
        throw std::runtime_error("VR_E2E_SAMPLE names no laid-out sample");
    return fs::path(folder);
}

} // namespace

SampleCopy::SampleCopy() : KeySuffix(std::to_string(std::random_device{}())) {
    fs::copy(LaidOutSample(), Path(), fs::copy_options::recursive);
    MakeFolder("sys");
}

SampleCopy::~SampleCopy() {
    // A run may leave the process in the copy, which would keep it from being removed.
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
}

RecompileRequest SampleCopy::Request(int platformIndex) const {
    RecompileRequest request;
    request.WorkDir = WorkDir() + "lib\\";
    request.CompilerIndex = 0;
    request.CompilerTitle = "RAD Studio XE4";
    request.CompilerVersion = 18;
    request.LibDir = "LibD18";
    request.TargetPlatform = static_cast<Platform>(platformIndex);
    const std::string outputs = *this / "docs\\RAD Studio\\11.0";
    const std::string testKey = "Software\\Vantrel FMX tests\\" + KeySuffix;
    const std::string ideKey = "SOFTWARE\\Embarcadero\\BDS\\11.0";
    const bool onX64 = platformIndex == 1;
    // Only x32 registers design-time packages with the IDE.
    request.SysProps.KnownPackagesKey = onX64 ? "" : testKey + "\\Known Packages";
    request.SysProps.RootDir = *this / "ide";
    request.SysProps.BplDir = outputs + (onX64 ? "\\Bpl64" : "\\Bpl");
    request.SysProps.DcpDir = outputs + (onX64 ? "\\Dcp64" : "\\Dcp");
    request.SysProps.IdeKey = ideKey;
    request.SysProps.LibraryKey = testKey + (onX64 ? "\\Library\\Win64" : "\\Library\\Win32");
    request.Edition = "Professional";
    request.Language = "English";
    request.UseTee = true;
    request.TeeName = "TeeChartStd";
    request.InstallPackages = true;
    request.RecompileMainPack = true;
    request.RecompileChartPack = true;
    request.RecompileExportPack = true;
    request.SystemDir = *this / "sys";
    request.VersionText = "2.1.6.0";
    request.Visible = true;
    return request;
}
