#pragma once

#include <string>
#include <string_view>
#include <vector>

// One entry of a package's "contains" clause: "Name" or "Name in 'file'".
struct ContainedUnit {
    int Line = 0;     // 1-based line of the entry in the package source
    std::string Name; // the unit's name
    std::string File; // the quoted file after "in", as written; empty when there is none
};

// The units of the package source's contains clause, in order; none when the
// source has no such clause. Comments and strings are skipped as Pascal does.
// Raises ESourceError for an entry that is not a unit name.
std::vector<ContainedUnit> ReadContainsClause(std::string_view source);

// The packages of the source's "requires" clause, in order; none when it has
// none. Raises ESourceError for an entry that is not a package name.
std::vector<std::string> ReadRequiresClause(std::string_view source);

// The text of the source's {$LIBSUFFIX '...'} directive, which the package's
// BPL carries after its name ("rtl" + "370" = "rtl370.bpl"); empty when none.
std::string ReadLibSuffix(std::string_view source);
