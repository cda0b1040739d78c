// The run's changes to the IDE stand or fall together whichever single write
// fails, and also when the program dies at any write: afterwards (after the
// run's roll-back, or after the recovery at the next start) the IDE is as
// it was before the run, or as the run committed it (with at most a stale
// entry that could not be deleted, or an empty key that could not be).

#include "engine/ide_changes.h"
#include "engine/journal_recovery.h"
#include "tests/engine/journal_test_ide.h"
#include "tests/engine/memory_ide_store.h"
#include "tests/support/temp_folder.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct RunCase {
    const char* Name;
    // How the run ends when nothing fails: its changes stand, or it failed
    // after making them all.
    bool Succeeds;
};

class JournalFaultsTest : public testing::TestWithParam<RunCase> {
  protected:
    TempFolder Dir;
    const std::string WorkDir = Dir.WorkDir();

    // The run on the store, ended as a run ends, and as the engine ends a
    // run that raised: by rolling back, when the program is still alive.
    void Run(TIdeStore& store, bool alive, bool deleteStale = true) const {
        TIdeChanges changes(WorkDir, store);
        try {
            DeliverPackages(changes, deleteStale);
            if (GetParam().Succeeds)
                changes.Commit();
            else
                changes.RollBack();
        } catch (const Exception&) {
            if (!alive)
                return;
            try {
                changes.RollBack();
            } catch (const Exception&) {
                // the journal keeps what is not restored, for the next start
            }
        }
    }

    // The next start of the program.
    void Start(TIdeStore& store) const {
        RecoverStoppedRun(
            WorkDir, [this] { return Scope(WorkDir); }, store);
    }
};

TEST_P(JournalFaultsTest, LeavesTheIdeAsBeforeOrAsCommittedWhicheverWriteFails) {
    const TMemoryIdeStore::TState before = IdeBefore().State(IdeFolders).WithoutEmptyKeys();
    TMemoryIdeStore done = IdeBefore();
    TFaultyIdeStore counted(done, 0, false);
    Run(counted, true);
    const TMemoryIdeStore::TState after = done.State(IdeFolders).WithoutEmptyKeys();
    ASSERT_EQ(after == before, !GetParam().Succeeds);
    TMemoryIdeStore stale = IdeBefore();
    Run(stale, true, false);
    const TMemoryIdeStore::TState afterButStale = stale.State(IdeFolders).WithoutEmptyKeys();
    ASSERT_GT(counted.Writes(), 20);

    for (const bool dies : {false, true})
        for (int failAt = 1; failAt <= counted.Writes(); ++failAt) {
            SCOPED_TRACE(std::string(dies ? "killed" : "failed") + " at write " +
                         std::to_string(failAt));
            TMemoryIdeStore store = IdeBefore();
            TFaultyIdeStore faulty(store, failAt, dies);
            Run(faulty, !dies);
            ASSERT_TRUE(faulty.Failed());
            ASSERT_NO_THROW(Start(store));
            const TMemoryIdeStore::TState state = store.State(IdeFolders).WithoutEmptyKeys();
            EXPECT_TRUE(state == before || state == after || state == afterButStale)
                << testing::PrintToString(state);
            EXPECT_FALSE(store.FileExists(WorkDir + JournalFileName));
        }
}

// Recovery opens every folder the journal names before it restores anything:
// one that cannot be opened (reached through a link since the run stopped)
// leaves the whole journal, and every item it names, as it is.
TEST(JournalFolderTest, AFolderThatCannotBeOpenedLeavesTheWholeJournal) {
    TempFolder dir;
    const std::string workDir = dir.WorkDir();
    TMemoryIdeStore store = IdeBefore();
    {
        TIdeChanges changes(workDir, store);
        DeliverPackages(changes); // and killed: no commit, no roll-back
    }
    const TMemoryIdeStore::TState stopped = store.State(IdeFolders);
    const std::string journal = store.ReadOwnFile(workDir + JournalFileName);
    store.MarkLinked(Dcp);

    try {
        RecoverStoppedRun(
            workDir, [&workDir] { return Scope(workDir); }, store);
        FAIL() << "the journal was rolled back";
    } catch (const EFileError& error) {
        EXPECT_NE(error.Message().find("names a file in a folder it cannot open: "),
                  std::string::npos)
            << error.Message();
    }
    EXPECT_EQ(store.State(IdeFolders), stopped);
    EXPECT_EQ(store.ReadOwnFile(workDir + JournalFileName), journal);
}

INSTANTIATE_TEST_SUITE_P(Runs, JournalFaultsTest,
                         testing::Values(RunCase{"Delivered", true}, RunCase{"Failed", false}),
                         [](const testing::TestParamInfo<RunCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
