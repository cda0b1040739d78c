#include "wizard/version_text.h"

#include "build_version.h"

// The native programs carry no version resource: the build's version stands in.
std::string GetVersionText() {
    return VR_RELEASE_TEXT;
}
