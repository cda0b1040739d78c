#include "wizard/tee_chart_choice.h"

#include <gtest/gtest.h>

namespace {

struct TeeCase {
    int Index;
    const char* Entry;
    bool UseTee;
    bool TeeAddOn;
    const char* TeeName;
};

class TeeChartFromEntryTest : public testing::TestWithParam<TeeCase> {};

TEST_P(TeeChartFromEntryTest, GivesTheRunsTeeChartChoice) {
    const TeeCase& c = GetParam();
    const TeeChartChoice choice = TeeChartFromEntry(c.Index, c.Entry);
    EXPECT_EQ(choice.UseTee, c.UseTee);
    EXPECT_EQ(choice.TeeAddOn, c.TeeAddOn);
    EXPECT_EQ(choice.TeeName, c.TeeName);
}

INSTANTIATE_TEST_SUITE_P(
    ListEntries, TeeChartFromEntryTest,
    testing::Values(TeeCase{0, "NotUse", false, false, ""},
                    TeeCase{1, "TeeChartStd built-in", true, false, "TeeChartStd"},
                    TeeCase{2, "TeeChart9 add-on", true, true, "TeeChart9"},
                    TeeCase{3, "TeeChartStd9 add-on", true, true, "TeeChartStd9"},
                    // No selection: TeeChart is on, but with no symbol.
                    TeeCase{-1, "", true, false, ""},
                    TeeCase{2, "TeeChart9 ADD-ON", true, true, "TeeChart9"},
                    TeeCase{1, "TeeChartStd Built-In built-in", true, false, "TeeChartStd"}));

} // namespace
