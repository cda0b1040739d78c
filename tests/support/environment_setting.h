#pragma once

// A variable of the process environment set while the object lives (on
// Windows through the wide call, as a user's profile sets "USERPROFILE"),
// and put back as it was after.

#include <optional>
#include <string>

class TEnvironmentSetting {
  public:
    TEnvironmentSetting(std::string name, const std::string& value);
    ~TEnvironmentSetting();
    TEnvironmentSetting(const TEnvironmentSetting&) = delete;
    TEnvironmentSetting& operator=(const TEnvironmentSetting&) = delete;

  private:
    std::string Name;
    std::optional<std::string> Old;
};
