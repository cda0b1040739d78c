// The environment read in UTF-8 whatever the user's name: on Windows the
// narrow C runtime would give "Jürgen" in the ANSI code page and "Ελένη" as "?".

#include "tests/support/environment_setting.h"
#include "util/environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(EnvironmentTest, ReadsAValueLetterForLetter) {
    const std::string profile = "C:\\Users\\Jürgen Ελένη (開発) 📦";
    const TEnvironmentSetting setting("VR_TEST_PROFILE", profile);
    EXPECT_EQ(EnvironmentVariable("VR_TEST_PROFILE"), profile);
}

// A value longer than any first guess of a buffer.
TEST(EnvironmentTest, ReadsALongValueWhole) {
    std::string path;
    for (int folder = 0; folder < 400; ++folder)
        path += "C:\\Ωμέγα\\" + std::to_string(folder) + ";";
    const TEnvironmentSetting setting("VR_TEST_PATH", path);
    EXPECT_EQ(EnvironmentVariable("VR_TEST_PATH"), path);
}

TEST(EnvironmentTest, AVariableThatIsNotSetHasNoValue) {
    EXPECT_EQ(EnvironmentVariable("VR_TEST_NEVER_SET_ANYWHERE"), std::nullopt);
}

} // namespace
