// A whole run through the real files and registry with a fault at each of
// its writes in turn: afterwards, after the run's own roll-back or the
// recovery at the next start, the IDE is as before the run or as the run
// committed it.

#include "engine/ide_store.h"
#include "tests/e2e/recompile_run_fixture.h"
#include "tests/engine/memory_ide_store.h"
#include "util/path.h"
#include "util/temporary_files.h"

#include <array>
#include <memory>
#include <string>

namespace {

class RecompileRunStoreFaultsTest : public RecompileRunTest {
  protected:
    // The IDE's state without the backups that a commit could not remove,
    // which the next run that delivers there removes.
    IdeState State(const RecompileRequest& request) const {
        IdeState state = ReadIdeState(Sample, request);
        std::erase_if(state.Files, [](const auto& file) {
            return BackupFileMaker(NamePartAtAnyDelimiter(file.first)).has_value();
        });
        return state;
    }
};

TEST_F(RecompileRunStoreFaultsTest, EachWriteThatFailsLeavesTheIdeAsBeforeOrAsCommitted) {
    // Two deliveries of other bytes: each run goes from the one to the other.
    std::array<RecompileRequest, 2> requests{MainPackRequest(), MainPackRequest()};
    requests[1].TeeName = "TeeChart2019";
    RunWithoutError(requests[0], Host);
    ASSERT_EQ(Host.Messages.back(), "Done");
    const IdeState first = State(requests[0]);
    const std::unique_ptr<TIdeStore> real = NewRealIdeStore();
    TFaultyIdeStore counted(*real, 0, false);
    RecordingEvents second;
    RunRecompileOn(requests[1], second, counted);
    ASSERT_EQ(second.Messages.back(), "Done");
    const std::array<IdeState, 2> states{first, State(requests[1])};
    ASSERT_NE(states[0], states[1]);
    ASSERT_GT(counted.Writes(), 10);

    int now = 1;
    for (int failAt = 1; failAt <= counted.Writes(); ++failAt) {
        SCOPED_TRACE("write " + std::to_string(failAt) + " failed");
        const int next = 1 - now;
        const std::unique_ptr<TIdeStore> store = NewRealIdeStore(); // one for each run
        TFaultyIdeStore faulty(*store, failAt, false);
        RecordingEvents host;
        RunRecompileOn(requests[next], host, faulty);
        ASSERT_TRUE(faulty.Failed());
        ASSERT_NO_THROW(RecoverSample(Sample)); // what the roll-back left, if any
        const IdeState state = State(requests[next]);
        if (state == states[next])
            now = next;
        else
            ASSERT_EQ(state, states[now]) << host.Messages.back();
        EXPECT_TRUE(JournalFiles(Sample).empty());
    }
}

} // namespace
