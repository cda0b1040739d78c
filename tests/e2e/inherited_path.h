#pragma once

#include <optional>
#include <string>

// Adds a folder to the search path that programs inherit (Windows: PATH;
// the native build: VR_IDE_PATH) while it lives, for the load check to find.
class InheritedPathWith {
  public:
    explicit InheritedPathWith(const std::string& folder);
    ~InheritedPathWith();
    InheritedPathWith(const InheritedPathWith&) = delete;
    InheritedPathWith& operator=(const InheritedPathWith&) = delete;

  private:
    std::optional<std::string> Old;
};
