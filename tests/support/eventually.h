#pragma once

// Waits, sleeping, for something another program does and gives no signal of:
// true once the condition holds, false after a minute.

#include <chrono>
#include <functional>
#include <thread>

inline bool Eventually(const std::function<bool()>& condition) {
    for (int tick = 0; tick < 6000; ++tick) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
