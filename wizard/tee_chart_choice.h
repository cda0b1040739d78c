#pragma once

#include <string>
#include <string_view>

// What the TeeChart list's selection means for a run.
struct TeeChartChoice {
    bool UseTee = false;
    bool TeeAddOn = false; // an add-on whose folder the user must give
    std::string TeeName;   // the TeeChart symbol, empty when none
};

// The choice for the list's selected index (-1 when nothing is selected) and
// the text of the selected entry (empty when nothing is selected).
TeeChartChoice TeeChartFromEntry(int index, std::string_view entry);
