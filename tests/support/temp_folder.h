#pragma once

// A folder of its own for each test, removed with everything in it afterwards,
// so that tests can run in parallel. The code under test takes its paths in
// Windows form (Path(), operator/, WorkDir()); the test reaches the files
// through std::filesystem (Path(relative), Read, Write).

#include <filesystem>
#include <string>
#include <vector>

// A path from UTF-8 text and back, whatever the system's code page: the
// programs under test take and give their paths in UTF-8.
std::filesystem::path Utf8Path(const std::string& text);
std::string Utf8Text(const std::filesystem::path& path);

// The names in a folder (UTF-8), sorted, for comparing what a folder holds.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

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
    // The folder in Windows form, ending in a backslash.
    std::string WorkDir() const { return Folder + "\\"; }

    // A file or folder below it; the relative path may use '/' or '\'.
    std::filesystem::path Path(const std::string& relative) const;
    void Write(const std::string& relative, const std::string& bytes) const;
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    void MakeFolder(const std::string& relative) const;

  private:
    std::string Folder;
};
