/*
 * Finds the version resource of the running program and passes its bytes to
 * VersionTextFromResource.
 */
#include "wizard/version_text.h"

#include <windows.h>

std::string GetVersionText() {
    // Resource "#1" of the version type (RT_VERSION, 16).
    const HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
    if (!resource)
        return {};
    const HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return {};
    // The view points into the loaded module, so there is nothing to free.
    return VersionTextFromResource(
        std::string_view(static_cast<const char*>(bytes), SizeofResource(nullptr, resource)));
}
