/*
 * Checks how an index in the TeeChart list becomes the run's switches and the name kept in the
 * settings. Each row goes through TeeChartChoiceOf and StoredTeeChart, and a stored name that is
 * not empty must lead back to the same index through TeeChartIndexOfStored.
 */
#include "wizard/tee_chart_choice.h"

#include <gtest/gtest.h>

namespace {

struct TeeCase {
    int Index;
    bool UseTee;
    bool TeeAddOn;
    // Differs from the stored name at index 0, where the run gets no name but the settings say
    // "NotUse".
    const char* TeeName;
    const char* Stored;
};

class TeeChartChoiceTest : public testing::TestWithParam<TeeCase> {};

TEST_P(TeeChartChoiceTest, GivesTheRunsChoiceAndTheStoredName) {
    const TeeCase& c = GetParam();
    const TeeChartChoice choice = TeeChartChoiceOf(c.Index);
    EXPECT_EQ(choice.UseTee, c.UseTee);
    EXPECT_EQ(choice.TeeAddOn, c.TeeAddOn);
    EXPECT_EQ(choice.TeeName, c.TeeName);
    EXPECT_EQ(StoredTeeChart(c.Index), c.Stored);
    // Without a selection the stored name is empty and there is no entry to lead back to.
    if (*c.Stored) {
        EXPECT_EQ(TeeChartIndexOfStored(c.Stored), c.Index);
    }
}

INSTANTIATE_TEST_SUITE_P(ListEntries, TeeChartChoiceTest,
                         testing::Values(TeeCase{0, false, false, "", "NotUse"},
                                         TeeCase{1, true, false, "TeeChartStd", "TeeChartStd"},
                                         TeeCase{2, true, true, "TeeChart9", "TeeChart9"},
                                         TeeCase{3, true, true, "TeeChartStd9", "TeeChartStd9"},
                                         // No selection: TeeChart is on, but with no symbol.
                                         TeeCase{-1, true, false, "", ""}));

} // namespace
