#pragma once

#include <filesystem>
#include <string>

// A fresh, uniquely named folder standing in for the library's installation
// folder; removed with everything in it at the end of the test. The test
// reaches its files through std::filesystem, the code under test through the
// Windows-form WorkDir.
class TempWorkDir {
  public:
    TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;
    ~TempWorkDir();

    // The folder in Windows form, ending in a backslash.
    const std::string& WorkDir() const { return WorkDir_; }
    // A file or folder below it; relative names use '/'.
    std::filesystem::path Path(const std::string& relative) const;

    void Write(const std::string& relative, const std::string& bytes) const;
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    void MakeFolder(const std::string& relative) const;

  private:
    std::filesystem::path Root_;
    std::string WorkDir_;
};
