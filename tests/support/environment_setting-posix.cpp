/*
 * Overwrites an environment variable and later puts back its former value, or unsets it if there
 * was none.
 */
#include "tests/support/environment_setting.h"

#include "util/environment.h"

#include <cstdlib>
#include <utility>

// Name is declared before Old, so it is ready when Old reads it.
TEnvironmentSetting::TEnvironmentSetting(std::string name, const std::string& value)
    : Name(std::move(name)), Old(EnvironmentVariable(Name)) {
    ::setenv(Name.c_str(), value.c_str(), 1);
}

TEnvironmentSetting::~TEnvironmentSetting() {
    Old ? ::setenv(Name.c_str(), Old->c_str(), 1) : ::unsetenv(Name.c_str());
}
