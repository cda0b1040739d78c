// The window's message loop runs the events of a process runner that was
// started without waiting for its process.

#include "util/exec.h"
#include "wizard/message_loop.h"

#include <gtest/gtest.h>
#include <thread>
#include <windows.h>

namespace {

// Ends a loop that would otherwise wait for ever, so that a fault fails the test.
void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD) {
    ::PostQuitMessage(1);
}

TEST(MessageLoopTest, RunsTheEventsOfARunnerThatDoesNotWait) {
    const std::thread::id windowThread = std::this_thread::get_id();
    std::vector<std::string> events;
    std::thread::id handlerThread;
    TtbExec exec;
    exec.Path = "cmd.exe /c exit 0";
    exec.StillWait = false;
    exec.OnQuitProcess = [&](TtbExecThread&) { events.push_back("quit"); };
    exec.OnTerminate = [&](TtbExecThread&) {
        events.push_back("terminate");
        handlerThread = std::this_thread::get_id();
        ::PostQuitMessage(0);
    };
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 60000, GiveUp);

    exec.Start();
    RunMessageLoop();

    ::KillTimer(nullptr, timer);
    EXPECT_EQ(events, (std::vector<std::string>{"quit", "terminate"}));
    EXPECT_EQ(handlerThread, windowThread);
    EXPECT_TRUE(exec.Outcome().Succeeded());
}

} // namespace
