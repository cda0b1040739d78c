#include "wizard/win_controls.h"

#include <map>
#include <tuple>

namespace {

const DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

RECT OuterRect(int clientWidth, int clientHeight) {
    RECT rect{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&rect, FormStyle, FALSE, 0);
    return rect;
}

} // namespace

HFONT UiFont(const char* face, int points, bool bold) {
    static std::map<std::tuple<std::string, int, bool>, HFONT> fonts;
    HFONT& font = fonts[{face, points, bold}];
    if (!font) {
        const int pixelsPerInch = 96;
        font =
            ::CreateFontA(-::MulDiv(points, pixelsPerInch, 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL,
                          FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    }
    return font;
}

void RegisterFormClass(HINSTANCE instance, const char* className, WNDPROC proc) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hIcon = ::LoadIcon(nullptr, IDI_APPLICATION);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    ::RegisterClassExA(&wc);
}

HWND CreateForm(HINSTANCE instance, const char* className, const char* caption, int clientWidth,
                int clientHeight, void* self) {
    const RECT rect = OuterRect(clientWidth, clientHeight);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return ::CreateWindowExA(0, className, caption, FormStyle, left, top, width, height, nullptr,
                             nullptr, instance, self);
}

void SetClientHeight(HWND window, int clientHeight) {
    RECT client{};
    ::GetClientRect(window, &client);
    const RECT rect = OuterRect(client.right, clientHeight);
    ::SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND AddControl(HWND parent, const char* className, const char* text, DWORD style, int left,
                int top, int width, int height, int id, HFONT font, DWORD exStyle) {
    HWND control = ::CreateWindowExA(
        exStyle, className, text, WS_CHILD | WS_VISIBLE | style, left, top, width, height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(parent, GWLP_HINSTANCE)), nullptr);
    ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

std::string WindowText(HWND window) {
    std::string text(static_cast<std::size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}
