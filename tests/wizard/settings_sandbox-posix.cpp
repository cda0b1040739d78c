#include "tests/wizard/settings_sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

std::filesystem::path& SandboxFolder() {
    static std::filesystem::path folder;
    return folder;
}

} // namespace

TSettingsSandbox::TSettingsSandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wizreg.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("Cannot create a registry folder for the test");
    SandboxFolder() = pattern;
    ::setenv("VR_REGISTRY_DIR", pattern.c_str(), 1);
}

TSettingsSandbox::~TSettingsSandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(SandboxFolder(), ignored);
    ::unsetenv("VR_REGISTRY_DIR");
}
