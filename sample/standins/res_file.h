#pragma once

#include <string>
#include <string_view>

// The bytes of a 32-bit Windows resource file (".res") that holds the data as
// one RCDATA resource of the given name: the empty entry that every such file
// begins with, then the resource's header and its data, each padded to four bytes.
std::string MakeRcDataResFile(std::string_view resourceName, std::string_view data);
