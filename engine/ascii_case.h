#pragma once

#include <string>
#include <string_view>

// Letter case as the script and the include files know it: only A to Z and
// a to z are letters, every other byte stays as it is.
std::string LowerCaseAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);
