// The wizard's start: interactively the warning window, then the wizard
// window; with a language name as argument one unattended recompile with the
// saved settings and no window.

#include "engine/recompile_run.h"
#include "wizard/main_form.h"
#include "wizard/message_loop.h"
#include "wizard/splash_form.h"
#include "wizard/unattended_run.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <exception>

namespace {

int RunInteractive(HINSTANCE instance) {
    TMainForm* wizard = nullptr;
    TSplashForm splash(instance, [&wizard] { wizard->Show(); });
    TMainForm mainForm(instance, RunRecompile);
    wizard = &mainForm;
    mainForm.SetSplash(splash.Handle());
    ::ShowWindow(splash.Handle(), SW_SHOW);
    RunMessageLoop();
    return ExitAllCompiled;
}

int RunUnattendedMode(HINSTANCE instance, const char* language) {
    TMainForm mainForm(instance, RunRecompile);
    try {
        return RunUnattended(mainForm.Wizard(), language);
    } catch (const std::exception& error) {
        // The last-chance report: nobody else is left to show the error to.
        ::MessageBoxA(nullptr, error.what(), mainForm.Wizard().Caption.c_str(),
                      MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return ExitRunFailed;
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The folder dialog needs COM on this thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int status =
        __argc < 2 ? RunInteractive(instance) : RunUnattendedMode(instance, __argv[1]);
    ::CoUninitialize();
    return status;
}
