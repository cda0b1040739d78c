#pragma once

#include "engine/recompile_request.h"

#include <filesystem>
#include <string>

// A private copy of the laid-out sample (the folder that VR_E2E_SAMPLE names,
// in the form this build's programs take): the library in "lib", the stand-in
// IDE in "ide", its output folders' parent in "docs", and an empty "sys" as
// the system folder. Removed at the end of the test.
class SampleCopy {
  public:
    SampleCopy();
    SampleCopy(const SampleCopy&) = delete;
    SampleCopy& operator=(const SampleCopy&) = delete;
    ~SampleCopy();

    // A Windows-form path below the copy ("lib\\LibD18"), no trailing backslash.
    std::string At(const std::string& relative) const;
    std::filesystem::path Path(const std::string& relative) const;

    std::string Read(const std::string& relative) const;
    void Write(const std::string& relative, const std::string& bytes) const;
    bool Exists(const std::string& relative) const;

    // An x32 or x64 run of XE4 on the copy: the English language, the main,
    // Chart and Export packages, installation on, a Known Packages key of its own.
    RecompileRequest Request(int platformIndex) const;

  private:
    std::filesystem::path Root;
    std::string RootText; // Windows form
    std::string KeySuffix;
};
