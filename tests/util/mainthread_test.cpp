/*
 * Checks how other threads hand work to the main thread: Synchronize passes a call over, and
 * WaitWhileDispatching runs such calls there until its condition holds.
 */
#include "util/mainthread.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

TEST(MainThreadTest, SynchronisedCallRunsOnTheWaitingMainThread) {
    const std::thread::id main = std::this_thread::get_id();
    std::thread::id ranOn;
    bool done = false;
    std::thread worker([&] {
        Synchronize([&] { ranOn = std::this_thread::get_id(); });
        // Set through Synchronize, the flag is written and read on one thread and needs no atomic.
        Synchronize([&] { done = true; });
    });
    WaitWhileDispatching([&] { return done; });
    worker.join();
    EXPECT_EQ(ranOn, main);
}

TEST(MainThreadTest, ErrorOfASynchronisedCallReachesTheMainThread) {
    std::thread worker([] { Synchronize([] { throw std::runtime_error("from handler"); }); });
    // The condition never holds, so only the exception can end this wait.
    EXPECT_THROW(WaitWhileDispatching([] { return false; }), std::runtime_error);
    worker.join();
}

TEST(MainThreadTest, PumpIsCalledWhileWaiting) {
    int pumped = 0;
    SetMessagePump([&] { ++pumped; });
    std::thread waker([] { WakeMainThread(); });
    WaitWhileDispatching([&] { return pumped >= 2; });
    waker.join();
    // The pump refers to a local variable and must be removed before the test returns.
    SetMessagePump(nullptr);
    EXPECT_GE(pumped, 2);
}

} // namespace
