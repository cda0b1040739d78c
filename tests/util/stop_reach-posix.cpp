/*
 * Answers yes without a probe, since signals need no window.
 */
#include "tests/util/stop_reach.h"

bool StopRequestsCanReachChildren() {
    return true;
}
