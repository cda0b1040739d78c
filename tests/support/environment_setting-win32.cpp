/*
 * Sets an environment variable through the wide Windows call and restores its earlier state on
 * destruction.
 */
#include "tests/support/environment_setting.h"

#include "util/environment.h"
#include "util/wide.h"

#include <windows.h>

#include <utility>

TEnvironmentSetting::TEnvironmentSetting(std::string name, const std::string& value)
    : Name(std::move(name)), Old(EnvironmentVariable(Name)) {
    ::SetEnvironmentVariableW(Utf16(Name).c_str(), Utf16(value).c_str());
}

// A null value deletes the variable; the temporary string lives until the call returns.
TEnvironmentSetting::~TEnvironmentSetting() {
    ::SetEnvironmentVariableW(Utf16(Name).c_str(), Old ? Utf16(*Old).c_str() : nullptr);
}
