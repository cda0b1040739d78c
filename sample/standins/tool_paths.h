#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// A path as the batch file hands it over: Windows form, possibly in double
// quotes. On POSIX a backslash becomes a slash; the quotes are dropped.
std::filesystem::path ToolPath(std::string_view text);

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
