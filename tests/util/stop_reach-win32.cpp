/*
 * Probes by creating a window that is never shown and destroying it at once; a failed creation
 * means no.
 */
#include "tests/util/stop_reach.h"

#include <windows.h>

bool StopRequestsCanReachChildren() {
    HWND window = CreateWindowExA(0, "STATIC", "probe", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window)
        return false;
    DestroyWindow(window);
    return true;
}
