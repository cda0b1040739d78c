#include "wizard/splash_form.h"

#include "wizard/main_form_ids.h"
#include "wizard/win_controls.h"

#include <utility>

namespace {

struct TLabelPlace {
    const char* Text;
    int Left, Top, Width, Height;
    bool Bold;
};

const TLabelPlace Labels[] = {
    {"Before using this wizard, be sure:", 8, 12, 185, 13, true},
    {"1. You have permission to write to system directory (Windows\\System32)", 12, 36, 288, 29,
     false},
    {"2. You are not running Delphi/C++Builder", 12, 72, 199, 13, false},
    {"3. You are not running any program that may use Vantrel runtime packages.", 12, 100, 301, 45,
     false},
    {"4. You are run this wizard with \"Run as administrator\" option", 12, 156, 301, 21, false},
};

} // namespace

TSplashForm::TSplashForm(HINSTANCE instance, std::function<void()> onContinue)
    : OnContinue(std::move(onContinue)) {
    RegisterFormClass(instance, VR_SPLASH_FORM_CLASS, WindowProc);
    Window = CreateForm(instance, VR_SPLASH_FORM_CLASS, "Warning", 324, 232, this);
    for (const TLabelPlace& label : Labels)
        AddControl(Window, "STATIC", label.Text, SS_LEFT, label.Left, label.Top, label.Width,
                   label.Height, 0, UiFont("Tahoma", 8, label.Bold));
    const HFONT font = UiFont("Tahoma", 8);
    AddControl(Window, "BUTTON", "Continue", WS_TABSTOP | BS_PUSHBUTTON, 84, 196, 75, 25, IdButton1,
               font);
    AddControl(Window, "BUTTON", "Exit", WS_TABSTOP | BS_PUSHBUTTON, 168, 196, 75, 25, IdButton2,
               font);
}

void TSplashForm::Button1Click() {
    ::ShowWindow(Window, SW_HIDE);
    OnContinue();
}

void TSplashForm::Button2Click() {
    ::DestroyWindow(Window);
}

LRESULT CALLBACK TSplashForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TSplashForm*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IdButton1)
            self->Button1Click();
        else if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IdButton2)
            self->Button2Click();
        return 0;
    case WM_CTLCOLORSTATIC:
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
}
