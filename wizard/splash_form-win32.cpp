/*
 * Shows a warning window with two buttons and acts on the user's answer. The constructor registers
 * the window class and creates the window with the object's own address, which WindowProc stores
 * at WM_NCCREATE and uses to reach the object for later clicks. Continue hides the window and
 * calls OnContinue; Exit destroys it, and WM_DESTROY posts the quit message that ends the message
 * loop. The object must therefore stay at one address for as long as its window handles clicks.
 */
#include "wizard/splash_form.h"

#include "wizard/main_form_ids.h"

#include <utility>

namespace {

const TFontSpec BoldFont = {"Tahoma", 8, true};

} // namespace

const TFormLayout& SplashFormLayout() {
    // Built on the first call and shared after that: window creation and a change of dpi work from
    // the same 96 dpi places.
    static const TFormLayout layout{
        324,
        232,
        {
            {IdSplashLabel1,
             "STATIC",
             "Before using this wizard, be sure:",
             SS_LEFT,
             {8, 12, 185, 13},
             BoldFont},
            {IdSplashLabel2,
             "STATIC",
             "1. You have permission to write to system directory (Windows\\System32)",
             SS_LEFT,
             {12, 36, 288, 29},
             DialogFont},
            {IdSplashLabel3,
             "STATIC",
             "2. You are not running Delphi/C++Builder",
             SS_LEFT,
             {12, 72, 199, 13},
             DialogFont},
            {IdSplashLabel4,
             "STATIC",
             "3. You are not running any program that may use Vantrel runtime packages.",
             SS_LEFT,
             {12, 100, 301, 45},
             DialogFont},
            {IdSplashLabel5,
             "STATIC",
             "4. You are run this wizard with \"Run as administrator\" option",
             SS_LEFT,
             {12, 156, 301, 21},
             DialogFont},
            {IdButton1, "BUTTON", "Continue", DefaultButtonStyle, {84, 196, 75, 25}, DialogFont},
            {IdButton2, "BUTTON", "Exit", ButtonStyle, {168, 196, 75, 25}, DialogFont},
        }};
    return layout;
}

TSplashForm::TSplashForm(HINSTANCE instance, std::function<void()> onContinue)
    : OnContinue(std::move(onContinue)) {
    RegisterFormClass(instance, VR_SPLASH_FORM_CLASS, WindowProc);
    Window = CreateForm(instance, VR_SPLASH_FORM_CLASS, "Warning", SplashFormLayout(), this);
}

void TSplashForm::Show() {
    ::ShowWindow(Window, SW_SHOW);
    ::SetFocus(::GetDlgItem(Window, IdButton1));
}

// Hides the window and does not destroy it, since WM_DESTROY would post the quit message and end
// the message loop.
void TSplashForm::Button1Click() {
    ::ShowWindow(Window, SW_HIDE);
    OnContinue();
}

void TSplashForm::Button2Click() {
    ::DestroyWindow(Window);
}

LRESULT CALLBACK TSplashForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null until WM_NCCREATE has stored it; Windows can send WM_GETMINMAXINFO before that, so only
    // the click branches use it.
    auto* self = reinterpret_cast<TSplashForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (LRESULT result = 0; HandleDialogKeys(window, message, wParam, lParam, IdButton1, result))
        return result;
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IdButton1)
            self->Button1Click();
        // Esc presses the cancel identifier: it exits as "Exit" does.
        else if (HIWORD(wParam) == BN_CLICKED &&
                 (LOWORD(wParam) == IdButton2 || LOWORD(wParam) == IDCANCEL))
            self->Button2Click();
        return 0;
    case WM_CTLCOLORSTATIC:
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // A system brush belongs to Windows, so it is not deleted here.
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    case WM_DPICHANGED:
        ApplyDpiChange(window, SplashFormLayout(), wParam, lParam);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        // WM_CLOSE ends here too, and its default is DestroyWindow, so closing the window exits as
        // the Exit button does.
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}
