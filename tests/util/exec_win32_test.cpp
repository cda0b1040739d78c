// The Windows runner's wait and its messages.

#include "tests/util/exec_fixture.h"
#include "util/mainthread.h"

#include <windows.h>

namespace {

TEST_F(ExecTest, QuitMessageDuringTheWaitIsDropped) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE); // gives the thread its queue
    PostQuitMessage(0);
    EXPECT_TRUE(ExecAndWait(Child("sleep 100"), Output).Succeeded());
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(ExecTest, StopThatCannotFindTheConsoleWindowLeavesTheProcessRunning) {
    bool quit = false;
    TtbExec exec;
    // The child stays until the test lets it go: a slow first window lookup
    // must not look like a stop that ended it.
    exec.Path = Child(Line({"write ", Native("up.txt"), " yes waitfor ", Native("go.txt"),
                            " write ", Native("done.txt"), " yes"}));
    exec.StillWait = false;
    exec.OnQuitProcess = [&](TtbExecThread&) { quit = true; };
    exec.Start();
    ASSERT_TRUE(Eventually([&] { return FileExists(Temp / "up.txt"); }));
    exec.Stop();
    WaitWhileDispatching([&] { return quit; });
    EXPECT_TRUE(exec.Outcome().Started);
    EXPECT_FALSE(exec.Outcome().Ended);
    // Left running, the child finishes on its own.
    WriteFileBytes(Temp / "go.txt", "go");
    EXPECT_TRUE(Eventually([&] { return FileExists(Temp / "done.txt"); }));
}

} // namespace
