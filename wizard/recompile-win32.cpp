// The wizard's start: interactively the warning window, then the wizard
// window; with a language name as argument one unattended recompile with the
// saved settings and no window.

#include "engine/recompile_run.h"
#include "engine/run_journal.h"
#include "util/console_streams.h"
#include "util/wide.h"
#include "wizard/main_form.h"
#include "wizard/message_loop.h"
#include "wizard/splash_form.h"
#include "wizard/unattended_run.h"
#include "wizard/work_dir.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

namespace {

// A journal left in the installation folder means that a run was stopped:
// its changes are undone before anything else. False, after saying why, when
// that fails; then nothing else may run, so that the next start tries again.
bool RecoverStoppedRunAtStart(std::optional<std::string>& line) {
    try {
        line = RecoverStoppedRun(WorkDir());
        return true;
    } catch (const std::exception& error) {
        ::MessageBoxW(nullptr, Utf16(error.what()).c_str(), Utf16(WizardTitle).c_str(),
                      MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return false;
    }
}

int RunInteractive(HINSTANCE instance, const std::optional<std::string>& recovered) {
    TMainForm* wizard = nullptr;
    TSplashForm splash(instance, [&wizard] { wizard->Show(); });
    TMainForm mainForm(instance, RunRecompile);
    wizard = &mainForm;
    if (recovered)
        mainForm.AddMessage(*recovered);
    mainForm.SetSplash(splash.Handle());
    ::ShowWindow(splash.Handle(), SW_SHOW);
    RunMessageLoop();
    return ExitAllCompiled;
}

int RunUnattendedMode(HINSTANCE instance, const char* language,
                      const std::optional<std::string>& recovered) {
    if (recovered)
        std::cout << *recovered << std::endl;
    TMainForm mainForm(instance, RunRecompile);
    try {
        return RunUnattended(mainForm.Wizard(), language);
    } catch (const std::exception& error) {
        // The last-chance report: nobody else is left to show the error to.
        ::MessageBoxW(nullptr, Utf16(error.what()).c_str(),
                      Utf16(mainForm.Wizard().Caption).c_str(),
                      MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return ExitRunFailed;
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    RouteStandardStreams(TRedirectedText::Utf8);
    TUtf8Arguments arguments(__argc, __wargv);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The folder dialog needs COM on this thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<std::string> recovered;
    int status = ExitRunFailed;
    if (RecoverStoppedRunAtStart(recovered))
        status = arguments.Count() < 2
                     ? RunInteractive(instance, recovered)
                     : RunUnattendedMode(instance, arguments.Values()[1], recovered);
    ::CoUninitialize();
    return status;
}
