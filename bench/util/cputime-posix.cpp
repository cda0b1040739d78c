/*
 * Reads the calling thread's and the whole process's POSIX CPU clocks, joining whole seconds and
 * nanoseconds into one double.
 */
#include "bench/util/cputime.h"

#include <ctime>

namespace {

double Seconds(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

} // namespace

CpuTimes CurrentCpuTimes() {
    return {Seconds(CLOCK_THREAD_CPUTIME_ID), Seconds(CLOCK_PROCESS_CPUTIME_ID)};
}
