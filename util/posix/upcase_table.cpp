#include "util/posix/upcase_table.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Each unit from First to Last, every Stride-th one, maps to itself plus
// Delta. Sorted; no two runs overlap.
struct TUpcaseRun {
    char16_t First;
    char16_t Last;
    std::int32_t Delta;
    std::uint8_t Stride;
};

#include "util/posix/upcase_runs.inc"

} // namespace

char16_t WindowsUpcase(char16_t unit) {
    const auto run = std::ranges::lower_bound(Runs, unit, {}, &TUpcaseRun::Last);
    if (run == Runs.end() || unit < run->First || (unit - run->First) % run->Stride != 0)
        return unit;
    return static_cast<char16_t>(unit + run->Delta);
}
