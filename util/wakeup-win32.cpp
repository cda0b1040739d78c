#include "util/mainthread.h"
#include "util/wakeup.h"

#include <windows.h>

namespace {

// Auto-reset: one wake-up ends one wait, and one that comes early is kept.
const HANDLE WakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
// Static initialisation runs on the main thread.
const DWORD MainThreadId = GetCurrentThreadId();

} // namespace

void WakeMainThread() {
    SetEvent(WakeEvent);
    // Also wakes a host that sits in its own message loop rather than in our wait.
    PostThreadMessageW(MainThreadId, WM_NULL, 0, 0);
}

void DispatchThreadMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void BlockUntilWoken() {
    MsgWaitForMultipleObjectsEx(1, &WakeEvent, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}
