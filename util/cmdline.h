#pragma once

// Windows command lines as the C runtime of a Windows program splits them.

#include <string>
#include <string_view>
#include <vector>

// The program and its arguments. The program ends at the first blank outside
// double quotes, quotes only group there; in the arguments 2n backslashes
// before a quote give n backslashes and group, 2n+1 give n and a literal
// quote, and "" inside quotes gives a literal quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
