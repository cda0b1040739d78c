// Windows only: HKEY_LOCAL_MACHINE is the 32-bit view, whatever the program's
// own bitness, because that is where the 32-bit IDEs keep their keys.

#include "tests/util/registry_sandbox.h"
#include "util/registry.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// The value as the raw API reads it in one view; empty when it is not there.
std::string ReadInView(const std::string& key, const char* name, REGSAM view) {
    HKEY handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, &handle) !=
        ERROR_SUCCESS)
        return {};
    char data[256] = {};
    DWORD size = sizeof data - 1;
    RegQueryValueExA(handle, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(handle);
    return data;
}

bool HasTwoViews() {
    BOOL wow64 = FALSE;
    return sizeof(void*) == 8 || (IsWow64Process(GetCurrentProcess(), &wow64) && wow64);
}

TEST(RegistryViewTest, LocalMachineWritesAndReadsThe32BitView) {
    TRegistrySandbox sandbox;
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(sandbox.Key(), true));
    registry.WriteString("RootDir", "C:\\Studio\\20.0");
    EXPECT_EQ(ReadInView(sandbox.Key(), "RootDir", KEY_WOW64_32KEY), "C:\\Studio\\20.0");
    if (HasTwoViews()) {
        EXPECT_EQ(ReadInView(sandbox.Key(), "RootDir", KEY_WOW64_64KEY), "");
    }
}

} // namespace
