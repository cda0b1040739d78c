#include "wizard/message_loop.h"

#include "util/mainthread.h"

#include <windows.h>

void RunMessageLoop() {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // A worker's wake-up arrives as a thread message: it is the cue.
        CheckSynchronize();
        const HWND top = ::GetAncestor(msg.hwnd, GA_ROOT);
        if (top && ::IsDialogMessageW(top, &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}
