#include "tests/e2e/sample_copy.h"

#include "tests/engine/binary_file.h"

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

SampleCopy::SampleCopy() {
    std::random_device random;
    KeySuffix = std::to_string(random());
    Root = fs::temp_directory_path() / ("vr-e2e-run-" + KeySuffix);
    fs::create_directory(Root);
    fs::copy(LaidOutSample(), Root, fs::copy_options::recursive);
    fs::create_directory(Root / "sys");
    RootText = Root.string();
}

SampleCopy::~SampleCopy() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(Root, ignored);
}

std::string SampleCopy::At(const std::string& relative) const {
    return RootText + "\\" + relative;
}

fs::path SampleCopy::Path(const std::string& relative) const {
    std::string generic = relative;
    for (char& c : generic)
        if (c == '\\')
            c = '/';
    return Root / generic;
}

std::string SampleCopy::Read(const std::string& relative) const {
    return ReadBinaryFile(Path(relative));
}

void SampleCopy::Write(const std::string& relative, const std::string& bytes) const {
    WriteBinaryFile(Path(relative), bytes);
}

bool SampleCopy::Exists(const std::string& relative) const {
    return fs::exists(Path(relative));
}

RecompileRequest SampleCopy::Request(int platformIndex) const {
    RecompileRequest request;
    request.WorkDir = At("lib\\");
    request.CompilerIndex = 0;
    request.CompilerTitle = "RAD Studio XE4";
    request.CompilerVersion = 18;
    request.LibDir = "LibD18";
    request.TargetPlatform = static_cast<Platform>(platformIndex);
    const std::string outputs = At("docs\\RAD Studio\\11.0");
    const std::string testKey = "Software\\Vantrel FMX tests\\" + KeySuffix;
    const std::string ideKey = "SOFTWARE\\Embarcadero\\BDS\\11.0";
    if (platformIndex == 1) {
        request.SysProps = {"",
                            At("ide"),
                            outputs + "\\Bpl64",
                            outputs + "\\Dcp64",
                            ideKey,
                            testKey + "\\Library\\Win64"};
    } else {
        request.SysProps = {
            testKey + "\\Known Packages", At("ide"), outputs + "\\Bpl", outputs + "\\Dcp", ideKey,
            testKey + "\\Library\\Win32"};
    }
    request.Edition = "Professional";
    request.Language = "English";
    request.UseTee = true;
    request.TeeName = "TeeChartStd";
    request.InstallPackages = true;
    request.RecompileMainPack = true;
    request.RecompileChartPack = true;
    request.RecompileExportPack = true;
    request.SystemDir = At("sys");
    request.VersionText = "2.1.6.0";
    request.Visible = true;
    return request;
}
