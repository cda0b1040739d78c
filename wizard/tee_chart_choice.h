#pragma once

#include <array>
#include <string>
#include <string_view>

// One entry of the TeeChart list: its text, the name the saved settings keep
// for it ("TeeVer", also the TeeChart symbol of a run that uses it), and
// whether it is an add-on whose folder the user must give.
struct TeeChartRow {
    const char* ListText;
    const char* StoredName;
    bool AddOn;
};

// The list's entries in their order; the first one uses no TeeChart.
inline constexpr std::array<TeeChartRow, 4> TeeCharts = {{
    {"NotUse", "NotUse", false},
    {"TeeChartStd built-in", "TeeChartStd", false},
    {"TeeChart9 add-on", "TeeChart9", true},
    {"TeeChartStd9 add-on", "TeeChartStd9", true},
}};

// What the TeeChart list's selection means for a run.
struct TeeChartChoice {
    bool UseTee = false;
    bool TeeAddOn = false; // an add-on whose folder the user must give
    std::string TeeName;   // the TeeChart symbol, empty when none
};

// The choice for the list's selected index, -1 when nothing is selected:
// then TeeChart is used, with no symbol.
TeeChartChoice TeeChartChoiceOf(int index);

// The name the saved settings keep for the selected index; empty when
// nothing is selected.
std::string StoredTeeChart(int index);

// The list index of a stored name, -1 when it names no entry. The built-in
// entries are read back in their one spelling; an add-on's name in any
// letter case, as the list finds its entry.
int TeeChartIndexOfStored(std::string_view stored);
