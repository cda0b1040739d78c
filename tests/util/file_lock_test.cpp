/*
 * Checks that TryLockFile grants a path's lock to one holder at a time, and that it reports a busy
 * lock in its result but throws when the lock file cannot be created.
 */
#include "tests/support/temp_folder.h"
#include "util/errors.h"
#include "util/file_lock.h"

#include <gtest/gtest.h>

namespace {

TEST(FileLockTest, ASecondAttemptFailsNamingTheHolderUntilTheLockIsReleased) {
    TempFolder temp;
    const std::string path = temp / "recompile.lock";
    TLockAttempt first = TryLockFile(path);
    ASSERT_TRUE(first.Lock);

    const TLockAttempt second = TryLockFile(path);
    EXPECT_FALSE(second.Lock);
    EXPECT_NE(second.Holder, 0u);
    EXPECT_EQ(TryLockFile(path).Holder, second.Holder); // the same holder every time

    // The failed attempts above left nothing behind that blocks the path: dropping the first lock
    // is enough.
    first.Lock.reset();
    EXPECT_TRUE(TryLockFile(path).Lock);
}

TEST(FileLockTest, ALockFileThatCannotBeCreatedRaises) {
    TempFolder temp;
    EXPECT_THROW(TryLockFile(temp / "missing\\recompile.lock"), EFileError);
}

} // namespace
