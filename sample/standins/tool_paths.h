#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// A path as the command line hands it over (UTF-8): Windows form, possibly in
// double quotes. On POSIX a backslash becomes a slash; the quotes are dropped.
std::filesystem::path ToolPath(std::string_view text);

// The path's text in UTF-8, whatever the system's code page.
std::string PathText(const std::filesystem::path& path);

// A file name in UTF-8 as a path.
std::filesystem::path Utf8Path(std::string_view name);

// Finds files by name ignoring ASCII letter case, as on Windows, also on a
// file system that tells case apart. Each folder is listed once.
class CaselessFinder {
  public:
    std::optional<std::filesystem::path> Find(const std::filesystem::path& folder,
                                              const std::string& name);

  private:
    using Listing = std::map<std::string, std::filesystem::path>; // lower-case name -> path
    const Listing& ListingOf(const std::filesystem::path& folder);
    std::map<std::filesystem::path, Listing> listings_;
};

std::string AsciiLower(std::string_view text);
