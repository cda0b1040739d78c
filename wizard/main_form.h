#pragma once

// The wizard window: a thin Win32 view over TWizardPresenter. It puts the
// user's changes into the presenter's controls, runs the presenter's
// handlers, and shows the presenter's state again; it is also the run's host.

#include "wizard/win_controls.h"
#include "wizard/wizard_presenter.h"

#include <windows.h>

// The window's controls and their places at 96 dpi.
const TFormLayout& MainFormLayout();

class TMainForm : public TWizardHost {
  public:
    // Creates the window hidden and runs the creation step.
    TMainForm(HINSTANCE instance, TRecompileRunner run);
    HWND Handle() const { return Window; }
    TWizardPresenter& Wizard() { return Presenter; }
    // The warning window, closed when this window closes.
    void SetSplash(HWND splash) { Splash = splash; }
    // The show step, then the window on the screen.
    void Show();

    void ClearMessages() override;
    void AddMessage(const std::string& line) override;
    void SetBusy(bool on) override;
    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void FocusFolderBox(FolderBox box) override;
    bool Visible() const override;
    void ShowMessage(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void ShowCaption(const std::string& caption) override;
    void ShowRunError(const std::string& text) override;

  private:
    HWND Window = nullptr;
    HWND Splash = nullptr;
    TRegistrySettingsStore Settings;
    TWizardPresenter Presenter;
    // The DPI the window is laid out for.
    UINT Dpi = LayoutDpi;
    bool Busy = false;
    // Set while the view itself writes into its controls, whose change
    // notifications are then no user's changes.
    bool Refreshing = false;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void ChangeDpi(WPARAM wParam, LPARAM lParam);
    void FillLists();
    void WidenPlatformDropDown();
    // The presenter's state into the controls.
    void Refresh();
    void Command(int id, int code);
    void BrowseClick(TEditControl& edit);
    void CompileBClick();
    void FormClose();
    HWND Control(int id) const { return ::GetDlgItem(Window, id); }
};
