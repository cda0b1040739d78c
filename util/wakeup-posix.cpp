#include "util/mainthread.h"
#include "util/wakeup.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex WakeMutex;
std::condition_variable WakeSignal;
bool Woken = false;

// A host without a way to call WakeMainThread still gets its pump called this often.
constexpr std::chrono::milliseconds PumpInterval{100};

} // namespace

void WakeMainThread() {
    {
        std::lock_guard lock(WakeMutex);
        Woken = true;
    }
    WakeSignal.notify_all();
}

void DispatchThreadMessages() {}

void BlockUntilWoken() {
    std::unique_lock lock(WakeMutex);
    WakeSignal.wait_for(lock, PumpInterval, [] { return Woken; });
    Woken = false;
}
