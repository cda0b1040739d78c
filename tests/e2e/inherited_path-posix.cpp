/*
 * Appends a folder to VR_IDE_PATH, behind any old entries, and restores the variable, or its
 * absence, on destruction.
 */
#include "tests/e2e/inherited_path.h"

#include <cstdlib>

InheritedPathWith::InheritedPathWith(const std::string& folder) {
    if (const char* old = std::getenv("VR_IDE_PATH"))
        Old = old;
    setenv("VR_IDE_PATH", (Old ? *Old + ";" : "").append(folder).c_str(), 1);
}

InheritedPathWith::~InheritedPathWith() {
    if (Old)
        setenv("VR_IDE_PATH", Old->c_str(), 1);
    else
        unsetenv("VR_IDE_PATH");
}
