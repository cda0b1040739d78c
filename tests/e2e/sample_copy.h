#pragma once

#include "engine/recompile_request.h"
#include "tests/support/temp_folder.h"
#include "wizard/ide_versions.h"

#include <string>

// Two of the IDEs of today, as the catalogue knows them.
inline constexpr const IdeVersion& Sydney = IdeVersions[9];
inline constexpr const IdeVersion& Florence = IdeVersions[12];
static_assert(Sydney.CompilerNumber == 27 && Florence.CompilerNumber == 37);

// A private copy of a laid-out sample (the folder that the environment
// variable names, in the form this build's programs take): the library in
// "lib", the stand-in IDE in "ide", its output folders' parent in "docs", and
// an empty "sys" as the system folder. Removed at the end of the test.
// VR_E2E_SAMPLE names the XE4 sample.
class SampleCopy : public TempFolder {
  public:
    explicit SampleCopy(const char* variable = "VR_E2E_SAMPLE");
    ~SampleCopy();

    // An x32 or x64 run of XE4 on the copy: the English language, the main,
    // Chart and Export packages, installation on, a Known Packages key of its own.
    RecompileRequest Request(int platformIndex) const;
    // The same run of an IDE of today with its default package folders, and
    // the IDE's keys under HKEY_CURRENT_USER below a key of its own.
    RecompileRequest Request(const IdeVersion& ide, Platform platform) const;
    // That key, which stands for "Software\Embarcadero\BDS\<n>".
    std::string IdeUserKey() const;

  private:
    // The IDE, platform, language, packages and folders every test run starts
    // from; the IDE's entry is left to the caller.
    RecompileRequest EverydayRun(const std::string& title, int compilerNumber,
                                 Platform platform) const;
    std::string KeySuffix;
};
