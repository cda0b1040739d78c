#pragma once

// Plain Win32 helpers shared by the wizard's two windows: a window's layout
// given once in pixels at 96 dpi and scaled to the window's DPI (places,
// sizes and fonts), child controls placed in client pixels, and fixed-size
// dialog-like windows centred on the screen.

#include <windows.h>

#include <string>
#include <vector>

// The DPI at which the layouts give their pixels.
const UINT LayoutDpi = 96;

// Pixels at 96 dpi in pixels at the given DPI, rounded.
int ScaleToDpi(int pixels, UINT dpi);

// The DPI of the monitor the window is on; the system's DPI where Windows
// knows no DPI per window (before Windows 10).
UINT WindowDpi(HWND window);

// A system metric at the given DPI; the system's own where Windows knows no
// metrics per DPI.
int SystemMetricForDpi(int index, UINT dpi);

// A font of the given face and size in points at the given DPI; kept until
// the program ends.
HFONT UiFont(const char* face, int points, UINT dpi, bool bold = false);

struct TPlace {
    int Left, Top, Width, Height;
};

struct TFontSpec {
    const char* Face;
    int Points;
    bool Bold;
};

// What both windows use: their text's font and their push buttons' style.
const TFontSpec DialogFont = {"Tahoma", 8, false};
const DWORD ButtonStyle = WS_TABSTOP | BS_PUSHBUTTON;
// The push button that Enter presses (see HandleDialogKeys).
const DWORD DefaultButtonStyle = WS_TABSTOP | BS_DEFPUSHBUTTON;

// One control of a window: its place in the client area at 96 dpi. A
// drop-down list's height is that of its closed box.
struct TControlLayout {
    int Id;
    const char* Class;
    const char* Text;
    DWORD Style;
    TPlace Place;
    TFontSpec Font;
};

// A window's client size at 96 dpi and its controls, in creation order.
struct TFormLayout {
    int ClientWidth, ClientHeight;
    std::vector<TControlLayout> Controls;
};

TPlace ScaleToDpi(const TPlace& place, UINT dpi);

// Registers a window class with the dialog colour; once per class name.
void RegisterFormClass(HINSTANCE instance, const char* className, WNDPROC proc);

// A hidden top-level window with a single border, system menu and minimize
// box, its controls created and laid out for its DPI, centred on the
// screen. Passes self to WM_NCCREATE as the creation parameter.
HWND CreateForm(HINSTANCE instance, const char* className, const char* caption,
                const TFormLayout& layout, void* self);

// Places and fonts of the window's controls for the DPI.
void PlaceControls(HWND window, const TFormLayout& layout, UINT dpi);

// WM_DPICHANGED: takes the window rectangle that the system suggests and
// lays the controls out again for the new DPI, which it returns.
UINT ApplyDpiChange(HWND window, const TFormLayout& layout, WPARAM wParam, LPARAM lParam);

// Sets the client area's height, keeping its width.
void SetClientHeight(HWND window, int clientHeight);

std::string WindowText(HWND window);

// The keyboard handling of the system's dialogs (IsDialogMessage) asks the
// window two things that only a dialog's own window procedure answers: which
// button Enter presses (DM_GETDEFID: the push button that has the focus, else
// defaultId), and to move the focus (WM_NEXTDLGCTL, which a multi-line edit
// sends on Tab). True, with the answer in result, for these two messages.
bool HandleDialogKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int defaultId,
                      LRESULT& result);
