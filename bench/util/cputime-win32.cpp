/*
 * Sums kernel and user time, first for the calling thread, then for its process, in seconds.
 */
#include "bench/util/cputime.h"

#include <windows.h>

namespace {

double Seconds(const FILETIME& time) {
    // Widened before the shift, since shifting a 32-bit DWORD by 32 is undefined; high 1, low 0
    // gives about 429.5 s.
    const auto ticks =
        (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<double>(ticks) / 1e7; // 100 ns ticks
}

} // namespace

CpuTimes CurrentCpuTimes() {
    FILETIME creation, exit, kernel, user;
    CpuTimes times;
    GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user);
    times.CallingThread = Seconds(kernel) + Seconds(user);
    GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
    times.Process = Seconds(kernel) + Seconds(user);
    return times;
}
