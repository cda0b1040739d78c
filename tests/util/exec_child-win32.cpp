#include "tests/util/exec_child.h"

#include "util/wide.h"

#include <string>
#include <thread>
#include <windows.h>

namespace {

// The status of a process whose console window was closed.
constexpr UINT ClosedStatus = 99;

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE)
        ExitProcess(ClosedStatus);
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string ConsoleTitle() {
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    if (startup.lpTitle)
        return startup.lpTitle;
    char title[256] = "";
    GetConsoleTitleA(title, sizeof title);
    return title;
}

} // namespace

// Without a display Wine's consoles have no windows, so the program makes its own.
// With one, Wine's console window comes too, a moment later, with the same
// title; closing it does not end the program as on Windows. The program's own
// window stays on top, so that a lookup by title finds it first.
void OpenCloseableConsoleWindow() {
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread([ready] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "VrExecChildConsole";
        RegisterClassA(&windowClass);
        CreateWindowExA(WS_EX_TOPMOST, windowClass.lpszClassName, ConsoleTitle().c_str(),
                        WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, windowClass.hInstance,
                        nullptr);
        SetEvent(ready);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0)
            DispatchMessageA(&message);
    }).detach();
    WaitForSingleObject(ready, INFINITE);
}

int wmain(int argc, wchar_t** argv) {
    TUtf8Arguments arguments(argc, argv);
    return RunChildCommands(arguments.Count(), arguments.Values());
}
