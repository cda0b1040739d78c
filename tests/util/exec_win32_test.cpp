// The Windows runner's wait and its messages.

#include "tests/util/exec_fixture.h"

#include <windows.h>

namespace {

TEST_F(ExecTest, QuitMessageDuringTheWaitIsDropped) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE); // gives the thread its queue
    PostQuitMessage(0);
    EXPECT_TRUE(ExecAndWait(Child("sleep 100"), Output).Succeeded());
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

} // namespace
