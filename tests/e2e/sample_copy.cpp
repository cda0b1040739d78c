/*
 * Gives a test its own copy of a laid-out sample and builds run requests whose folders lie inside
 * that copy. The constructor copies the folder and draws one random suffix for the registry key.
 * Both Request overloads take the settings common to the runs from EverydayRun and then fill in
 * SysProps for their IDE and platform. Since the suffix stays the same for the life of the object,
 * several requests from one copy share their registry keys.
 */
#include "tests/e2e/sample_copy.h"

#include "engine/package_folders.h"

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

fs::path LaidOutSample(const char* variable) {
    const char* folder = std::getenv(variable);
    // An unset and an empty variable end alike, with an error that names the variable rather than
    // a failed copy of an empty path.
    if (!folder || !*folder)
        throw std::runtime_error(std::string(variable) + " names no laid-out sample");
    return fs::path(folder);
}

} // namespace

SampleCopy::SampleCopy(const char* variable) : KeySuffix(std::to_string(std::random_device{}())) {
    fs::copy(LaidOutSample(variable), Path(), fs::copy_options::recursive);
    MakeFolder("sys");
}

SampleCopy::~SampleCopy() {
    // A run may leave the process in the copy, which would keep it from being removed.
    std::error_code ignored;
    // This body runs before the base class's destructor, so the process has left the folder by
    // then. The error_code overload keeps a failure from throwing out of the destructor.
    fs::current_path(fs::temp_directory_path(), ignored);
}

RecompileRequest SampleCopy::Request(int platformIndex) const {
    RecompileRequest request =
        EverydayRun("RAD Studio XE4", 18, static_cast<Platform>(platformIndex));
    const std::string outputs = *this / "docs\\RAD Studio\\11.0";
    const std::string testKey = IdeUserKey();
    const std::string ideKey = "SOFTWARE\\Embarcadero\\BDS\\11.0";
    // Index 1 selects the x64 folders and keys; any other value gets the x32 ones.
    const bool onX64 = platformIndex == 1;
    // Only x32 registers design-time packages with the IDE.
    request.SysProps.KnownPackagesKey = onX64 ? "" : testKey + "\\Known Packages";
    request.SysProps.RootDir = *this / "ide";
    request.SysProps.BplDir = outputs + (onX64 ? "\\Bpl64" : "\\Bpl");
    request.SysProps.DcpDir = outputs + (onX64 ? "\\Dcp64" : "\\Dcp");
    request.SysProps.IdeKey = ideKey;
    request.SysProps.LibraryKey = testKey + (onX64 ? "\\Library\\Win64" : "\\Library\\Win32");
    return request;
}

std::string SampleCopy::IdeUserKey() const {
    return "Software\\Vantrel FMX tests\\" + KeySuffix;
}

RecompileRequest SampleCopy::Request(const IdeVersion& ide, Platform platform) const {
    RecompileRequest request = EverydayRun(ide.ListText, ide.CompilerNumber, platform);
    const std::string docs = *this / "docs";
    const TPackageFolders folders =
        DefaultPackageFolders(docs, ide.BdsNumber, ide.PackageFolders, platform);
    const std::string userKey = IdeUserKey();
    Trw_SysCompilerProps& props = request.SysProps;
    // Unlike the XE4 request, x64 has a list of its own here, so a test can tell which of the two
    // a run wrote to.
    props.KnownPackagesKey =
        userKey + (platform == Platform::X64 ? "\\Known Packages x64" : "\\Known Packages");
    props.RootDir = *this / "ide";
    props.BplDir = folders.BplDir;
    props.DcpDir = folders.DcpDir;
    props.IdeKey = std::string("SOFTWARE\\Embarcadero\\BDS\\") + ide.BdsNumber;
    props.LibraryKey = userKey + "\\Library\\" + RowOf(platform).LibraryKey;
    props.EnvironmentKey = userKey + "\\Environment Variables";
    props.SharedDir = IdeSharedFolder(docs, ide.BdsNumber);
    return request;
}

RecompileRequest SampleCopy::EverydayRun(const std::string& title, int compilerNumber,
                                         Platform platform) const {
    RecompileRequest request;
    // The closing backslash is needed: the tests append names such as "LibD37" directly to
    // WorkDir.
    request.WorkDir = WorkDir() + "lib\\";
    request.CompilerIndex = 0;
    request.CompilerTitle = title;
    request.CompilerVersion = compilerNumber;
    request.LibDir = "LibD" + std::to_string(compilerNumber);
    request.TargetPlatform = platform;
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
    return request;
}
