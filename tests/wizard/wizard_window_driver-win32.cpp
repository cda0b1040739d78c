// Drives the wizard's windows from another process, as a user would, for the
// window test: one action per call, so that the test script can take
// screenshots between them. Usage: wizard_window_driver ACTION WINDOW [ARGS]
// where WINDOW is "splash" or "main" and controls are given by identifier.
//   wait WINDOW SECONDS            until the window is shown
//   waitgone WINDOW SECONDS        until the window is gone or hidden
//   click WINDOW ID                presses a button (returns at once)
//   check WINDOW ID 0|1            sets a check box as a click would
//   select WINDOW ID ITEM          selects a list item (its index, or its text)
//                                  as the user would
//   settext WINDOW ID TEXT         types into an edit
//   text WINDOW ID                 prints a control's text (ID 0: the title)
//   waittext WINDOW ID TEXT SECONDS  until the control's text holds TEXT
//   state WINDOW ID                prints "enabled checked index" of a control
//   items WINDOW ID                prints a list's items, one a line
//   key WINDOW return|escape|tab   presses the key in the control that has the
//                                  focus (the window when none has)
//   focus WINDOW                   prints the identifier of the control that has
//                                  the focus (0: none)
//   paint WINDOW                   draws the window and its controls anew and
//                                  returns when they are drawn (for a screenshot)
//   dismiss TITLE SECONDS          waits for a message box of that title, prints
//                                  its text and presses its OK button
//   box                            when any message box is shown: prints its title
//                                  and text and presses its OK button; else fails
//   detached SECONDS PROGRAM [ARG...]  runs the program as a shortcut would: no
//                                  console and no standard handles; waits for it
//                                  and ends with its exit status
// Exit status 0 on success, 1 on a timeout or a missing window, 2 on usage.

#include "util/wide.h"
#include "wizard/main_form_ids.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const DWORD PollMilliseconds = 100;

HWND FindForm(const std::string& which) {
    const char* className = which == "splash" ? VR_SPLASH_FORM_CLASS : VR_MAIN_FORM_CLASS;
    return ::FindWindowA(className, nullptr);
}

bool Shown(HWND window) {
    return window && ::IsWindowVisible(window);
}

// As UTF-8: the wide text keeps every letter (a Greek language folder's too).
std::string Text(HWND window) {
    const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = ::SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                       reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return Utf8(text);
}

// The list's items in their order. Each is read as the list's shown text,
// since WM_GETTEXT crosses processes everywhere (CB_GETLBTEXT does not under
// Wine); the selection is put back, and none of this notifies the window.
void PrintItems(HWND list) {
    const auto selected = ::SendMessageA(list, CB_GETCURSEL, 0, 0);
    const auto count = ::SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT index = 0; index < count; ++index) {
        ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        std::printf("%s\n", Text(list).c_str());
    }
    ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Polls the condition until it holds or the seconds have passed.
template <typename Condition> bool WaitFor(const char* seconds, Condition condition) {
    const ULONGLONG deadline = ::GetTickCount64() + std::strtoull(seconds, nullptr, 10) * 1000;
    while (!condition()) {
        if (::GetTickCount64() > deadline)
            return false;
        ::Sleep(PollMilliseconds);
    }
    return true;
}

void Notify(HWND form, int id, int code) {
    ::SendMessageA(form, WM_COMMAND, MAKEWPARAM(id, code),
                   reinterpret_cast<LPARAM>(::GetDlgItem(form, id)));
}

// The focused control of the window's thread, or null.
HWND FocusOf(HWND form) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(form, nullptr), &info);
    return info.hwndFocus;
}

// Prints a message box's text and presses its OK button.
bool Dismiss(HWND box, const char* seconds) {
    const int messageTextId = 0xFFFF;
    std::printf("%s\n", Text(::GetDlgItem(box, messageTextId)).c_str());
    // A box that is still being set up may miss the first press.
    return WaitFor(seconds, [&] {
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        return !::IsWindow(box);
    });
}

// Runs the command line with no console and no standard handles; its exit
// status, or 1 when it could not start or did not end in time.
int RunDetached(const char* seconds, int argc, char** argv) {
    std::string commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine += std::string(i ? " \"" : "\"") + argv[i] + "\"";
    // The child must not find this program's console as its parent's.
    ::FreeConsole();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                          nullptr, nullptr, &startup, &process))
        return 1;
    ::CloseHandle(process.hThread);
    const DWORD milliseconds = static_cast<DWORD>(std::strtoul(seconds, nullptr, 10) * 1000);
    DWORD status = 1;
    if (::WaitForSingleObject(process.hProcess, milliseconds) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

int Usage() {
    std::fputs("usage: wizard_window_driver ACTION WINDOW [ARGS] (see the source)\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "box") {
        const HWND box = ::FindWindowA("#32770", nullptr);
        if (!box || !::IsWindowVisible(box))
            return 1;
        std::printf("%s\n", Text(box).c_str());
        return Dismiss(box, "10") ? 0 : 1;
    }
    if (argc < 3)
        return Usage();
    const std::string action = argv[1];
    const std::string which = argv[2];
    if (action == "wait" && argc == 4)
        return WaitFor(argv[3], [&] { return Shown(FindForm(which)); }) ? 0 : 1;
    if (action == "waitgone" && argc == 4)
        return WaitFor(argv[3], [&] { return !Shown(FindForm(which)); }) ? 0 : 1;

    if (action == "dismiss" && argc == 4) {
        HWND box = nullptr;
        const auto findBox = [&] { return (box = ::FindWindowA("#32770", which.c_str())); };
        return WaitFor(argv[3], findBox) && Dismiss(box, argv[3]) ? 0 : 1;
    }
    if (action == "detached" && argc >= 4)
        return RunDetached(argv[2], argc - 3, argv + 3);

    const HWND form = FindForm(which);
    if (!form) {
        std::fprintf(stderr, "wizard_window_driver: no %s window\n", which.c_str());
        return 1;
    }
    if (action == "paint" && argc == 3) {
        // The window's thread paints while this call waits.
        ::RedrawWindow(form, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
        return 0;
    }
    if (action == "focus" && argc == 3) {
        const HWND focus = FocusOf(form);
        std::printf("%d\n", focus ? ::GetDlgCtrlID(focus) : 0);
        return 0;
    }
    if (action == "key" && argc == 4) {
        const std::string key = argv[3];
        const WPARAM code = key == "return"   ? VK_RETURN
                            : key == "escape" ? VK_ESCAPE
                            : key == "tab"    ? VK_TAB
                                              : 0;
        if (!code)
            return Usage();
        // Through the program's own message loop, as a key press goes.
        const HWND focus = FocusOf(form);
        ::PostMessageA(focus ? focus : form, WM_KEYDOWN, code, 1);
        ::PostMessageA(focus ? focus : form, WM_KEYUP, code, 0xC0000001);
        return 0;
    }
    if (argc < 4)
        return Usage();
    const int id = std::atoi(argv[3]);
    const HWND control = id == 0 ? form : ::GetDlgItem(form, id);
    if (!control) {
        std::fprintf(stderr, "wizard_window_driver: no control %d\n", id);
        return 1;
    }
    if (action == "click" && argc == 4) {
        // Posted: "Compile" returns only when its run has ended.
        ::PostMessageA(form, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(control));
        return 0;
    }
    if (action == "check" && argc == 5) {
        ::SendMessageA(control, BM_SETCHECK, std::atoi(argv[4]) ? BST_CHECKED : BST_UNCHECKED, 0);
        Notify(form, id, BN_CLICKED);
        return 0;
    }
    if (action == "select" && argc == 5) {
        const std::string item = argv[4];
        const bool byIndex = item.find_first_not_of("0123456789") == std::string::npos;
        const auto index =
            byIndex ? std::atoi(argv[4])
                    : ::SendMessageA(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(argv[4]));
        ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        Notify(form, id, CBN_SELCHANGE);
        return 0;
    }
    if (action == "settext" && argc == 5) {
        ::SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]));
        // Typing notifies the window; a set text does not everywhere (Wine).
        Notify(form, id, EN_CHANGE);
        return 0;
    }
    if (action == "text" && argc == 4) {
        std::printf("%s\n", Text(control).c_str());
        return 0;
    }
    if (action == "waittext" && argc == 6)
        return WaitFor(argv[5], [&] { return Text(control).find(argv[4]) != std::string::npos; })
                   ? 0
                   : 1;
    if (action == "items" && argc == 4) {
        PrintItems(control);
        return 0;
    }
    if (action == "state" && argc == 4) {
        std::printf("%d %d %d\n", ::IsWindowEnabled(control) ? 1 : 0,
                    ::SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0,
                    static_cast<int>(::SendMessageA(control, CB_GETCURSEL, 0, 0)));
        return 0;
    }
    return Usage();
}
