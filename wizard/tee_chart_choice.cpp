/*
 * Translates between a list index and the TeeChart name kept in the settings, by way of the
 * TeeCharts table.
 */
#include "wizard/tee_chart_choice.h"

#include "util/text.h"

namespace {

bool ValidIndex(int index) {
    return index >= 0 && index < static_cast<int>(TeeCharts.size());
}

} // namespace

TeeChartChoice TeeChartChoiceOf(int index) {
    TeeChartChoice choice;
    choice.UseTee = index != 0;
    // Index 2 gives an add-on named "TeeChart9"; -1 fails the range test, so its name stays empty.
    if (choice.UseTee && ValidIndex(index)) {
        choice.TeeAddOn = TeeCharts[index].AddOn;
        choice.TeeName = TeeCharts[index].StoredName;
    }
    return choice;
}

std::string StoredTeeChart(int index) {
    return ValidIndex(index) ? TeeCharts[index].StoredName : "";
}

int TeeChartIndexOfStored(std::string_view stored) {
    for (int index = 0; index < static_cast<int>(TeeCharts.size()); ++index) {
        const TeeChartRow& row = TeeCharts[index];
        // "teechart9" finds index 2, but "teechartstd" gives -1.
        if (row.AddOn ? SameTextAscii(stored, row.StoredName) : stored == row.StoredName)
            return index;
    }
    return -1;
}
