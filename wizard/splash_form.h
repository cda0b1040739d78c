#pragma once

// The start-up warning window: what to make sure of before a recompile, with
// "Continue" and "Exit". It is the main window in interactive mode: when it
// is destroyed the program's message loop ends.

#include "wizard/win_controls.h"

#include <windows.h>

#include <functional>

// The window's labels and buttons and their places at 96 dpi.
const TFormLayout& SplashFormLayout();

class TSplashForm {
  public:
    TSplashForm(HINSTANCE instance, std::function<void()> onContinue);
    HWND Handle() const { return Window; }
    // Shows the window with the focus on "Continue": Enter continues, Esc exits.
    void Show();

  private:
    HWND Window = nullptr;
    std::function<void()> OnContinue;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Button1Click();
    void Button2Click();
};
