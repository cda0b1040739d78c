/*
 * Checks that LocalDateTimeText gives, one second and 3661 seconds after local midnight, the
 * midnight text followed by a space and something more.
 */
#include "engine/local_date_time.h"

#include <gtest/gtest.h>

namespace {

std::time_t LocalMidnight() {
    std::tm fields{};
    fields.tm_year = 2026 - 1900;
    fields.tm_mon = 2;
    fields.tm_mday = 14;
    // Negative, so mktime works out for itself whether daylight saving time applies.
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

TEST(LocalDateTime, LeavesTheTimeOutOnlyAtMidnightToTheSecond) {
    const std::string midnight = LocalDateTimeText(LocalMidnight());
    ASSERT_FALSE(midnight.empty());
    for (const std::time_t later : {std::time_t{1}, std::time_t{3661}}) {
        const std::string text = LocalDateTimeText(LocalMidnight() + later);
        EXPECT_TRUE(text.starts_with(midnight + " ")) << text;
        EXPECT_GT(text.size(), midnight.size() + 1) << text;
    }
}

} // namespace
