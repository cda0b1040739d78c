// A runtime package that a running program holds open cannot be replaced:
// the run must refuse before it changes anything. Only Windows locks files.

#include "tests/e2e/recompile_run_fixture.h"
#include "util/running_programs.h"

#include <chrono>
#include <thread>

namespace {

struct HeldCase {
    const char* Name;
    int PlatformIndex;
    const char* Target; // where the run would copy the main runtime package
};

class RecompileRunHeldPackageTest : public RecompileRunTest,
                                    public testing::WithParamInterface<HeldCase> {
  protected:
    // Waits until the holding program has the file open.
    static bool HeldSoon(const std::string& path) {
        for (int tries = 0; tries < 200; ++tries) {
            if (FileInUse(path))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

TEST_P(RecompileRunHeldPackageTest, EndsTheRunBeforeAnythingChanges) {
    const RecompileRequest request = Sample.Request(GetParam().PlatformIndex);
    const std::string held = Sample / GetParam().Target;
    Sample.Write(GetParam().Target, "a loaded runtime package");
    const UntouchedState untouched(Sample, request.SysProps.LibraryKey);
    {
        const BackgroundProgram holder(StandIn("holdfile.exe").string(), {held});
        ASSERT_TRUE(HeldSoon(held));
        try {
            RunRecompile(request, Host);
            FAIL() << "the run went on";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), DisplayPath(held) +
                                           " is in use by a running program; close the "
                                           "programs that use Vantrel runtime packages and "
                                           "start again.");
        }
    } // the holder ends: the file can be read again
    untouched.Expect();
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_EQ(Sample.Read(GetParam().Target), "a loaded runtime package");
}

INSTANTIATE_TEST_SUITE_P(Platforms, RecompileRunHeldPackageTest,
                         testing::Values(HeldCase{"X32SystemFolder", 0, "sys\\FMXpvxcd18.bpl"},
                                         HeldCase{"X64Bin64", 1, "ide\\Bin64\\FMXpvxed18.bpl"}),
                         [](const testing::TestParamInfo<HeldCase>& info) {
                             return info.param.Name;
                         });

} // namespace
