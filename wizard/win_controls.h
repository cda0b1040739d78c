#pragma once

// Plain Win32 helpers shared by the wizard's two windows: fonts at 96 pixels
// per inch (the windows are not scaled with the screen's text size), child
// controls placed in client pixels, and fixed-size dialog-like windows
// centred on the screen.

#include <windows.h>

#include <string>

// A font of the given face and size in points; kept until the program ends.
HFONT UiFont(const char* face, int points, bool bold = false);

// Registers a window class with the dialog colour; once per class name.
void RegisterFormClass(HINSTANCE instance, const char* className, WNDPROC proc);

// A hidden top-level window with a single border, system menu and minimize
// box, whose client area has the given size, centred on the screen. Passes
// self to WM_NCCREATE as the creation parameter.
HWND CreateForm(HINSTANCE instance, const char* className, const char* caption, int clientWidth,
                int clientHeight, void* self);

// Sets the client area's height, keeping its width.
void SetClientHeight(HWND window, int clientHeight);

HWND AddControl(HWND parent, const char* className, const char* text, DWORD style, int left,
                int top, int width, int height, int id, HFONT font, DWORD exStyle = 0);

std::string WindowText(HWND window);
