#pragma once

// A folder of its own for each test, removed with everything in it afterwards,
// so that tests can run in parallel.

#include <filesystem>
#include <string>

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path without a trailing delimiter.
    const std::string& Path() const { return Folder; }
    // Path() joined with a Windows-form relative path.
    std::string operator/(const std::string& relative) const { return Folder + "\\" + relative; }

  private:
    std::string Folder;
};

// Creates a file that the platform treats as hidden (a dot-name on POSIX, the
// hidden attribute on Windows) and returns its bare name.
std::string CreateHiddenFile(const std::string& folder, const std::string& baseName);

// Sets or clears the read-only attribute (on POSIX the owner's write permission).
void SetReadOnly(const std::string& path, bool readOnly);
