#pragma once

#include "engine/recompile_request.h"
#include "tests/support/temp_folder.h"

#include <string>

// A private copy of the laid-out sample (the folder that VR_E2E_SAMPLE names,
// in the form this build's programs take): the library in "lib", the stand-in
// IDE in "ide", its output folders' parent in "docs", and an empty "sys" as
// the system folder. Removed at the end of the test.
class SampleCopy : public TempFolder {
  public:
    SampleCopy();
    ~SampleCopy();

    // An x32 or x64 run of XE4 on the copy: the English language, the main,
    // Chart and Export packages, installation on, a Known Packages key of its own.
    RecompileRequest Request(int platformIndex) const;

  private:
    std::string KeySuffix;
};
