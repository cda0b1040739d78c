/*
 * Puts a folder at the front of this process's PATH and writes the earlier value back on
 * destruction.
 */
#include "tests/e2e/inherited_path.h"

#include "util/filesets.h"
#include "util/wide.h"

#include <windows.h>

InheritedPathWith::InheritedPathWith(const std::string& folder) : Old(InheritedSearchPath()) {
    SetEnvironmentVariableW(L"PATH", Utf16(folder + ";" + *Old).c_str());
}

InheritedPathWith::~InheritedPathWith() {
    SetEnvironmentVariableW(L"PATH", Utf16(*Old).c_str());
}
