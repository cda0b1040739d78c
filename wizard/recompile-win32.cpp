// The wizard's start: interactively the warning window, then the wizard
// window; with a language name as argument one unattended recompile with the
// saved settings and no window.

#include "engine/recompile_run.h"
#include "engine/run_journal.h"
#include "util/console_streams.h"
#include "util/wide.h"
#include "wizard/console_host.h"
#include "wizard/main_form.h"
#include "wizard/message_loop.h"
#include "wizard/splash_form.h"
#include "wizard/unattended_run.h"
#include "wizard/version_text.h"
#include "wizard/work_dir.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A journal left in the installation folder means that a run was stopped:
// its changes are undone before anything else. False, after saying why, when
// that fails; then nothing else may run, so that the next start tries again.
bool RecoverStoppedRunAtStart(std::optional<std::string>& line) {
    try {
        line = RecoverStoppedRun(WorkDir(),
                                 [] { return JournalScopeOf(ReadMachineFacts(WorkDir())); });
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
    splash.Show();
    RunMessageLoop();
    return ExitAllCompiled;
}

// The unattended program started without a console (a shortcut, a scheduled
// task): its boxes are the only way to tell what happened; the pane is not shown.
class TBoxHost : public TUnattendedHost {
  public:
    void ClearMessages() override {}
    void AddMessage(const std::string&) override {}
    void SetBusy(bool) override {}
    void ShowError(const std::string& text) override { Box(text, "Error", MB_ICONERROR); }
    void ShowInformation(const std::string& text) override {
        Box(text, "Information", MB_ICONINFORMATION);
    }
    void ShowWarning(const std::string& text) override { Box(text, "Warning", MB_ICONWARNING); }
    void FocusFolderBox(FolderBox) override {}
    bool Visible() const override { return false; }
    void ShowMessage(const std::string& text) override { Box(text, WizardCaption(), 0); }
    void ShowEndingError(const std::string& text) override {
        Box(text, WizardCaption(), MB_ICONERROR);
    }

  protected:
    static std::string WizardCaption() { return ::WizardCaption(GetVersionText()); }
    static void Box(const std::string& text, const std::string& title, UINT icon) {
        ::MessageBoxW(nullptr, Utf16(text).c_str(), Utf16(title).c_str(),
                      MB_OK | icon | MB_TASKMODAL);
    }
};

// The check started without any console (its shortcut): its lines, which a
// user sends to support, come in one box at its end.
class TCheckBoxHost final : public TBoxHost {
  public:
    void AddMessage(const std::string& line) override {
        Lines += (Lines.empty() ? "" : "\r\n") + line;
    }
    void ShowLines(int status) const {
        if (!Lines.empty())
            Box(Lines, WizardCaption(),
                status == ExitAllCompiled ? MB_ICONINFORMATION : MB_ICONWARNING);
    }

  private:
    std::string Lines;
};

int RunCheckMode() {
    if (ConnectStandardStreams()) {
        TConsoleHost host;
        return RunCheckProgram(host);
    }
    TCheckBoxHost host;
    const int status = RunCheckProgram(host);
    host.ShowLines(status);
    return status;
}

// The option that discards a journal comes first; else the target options
// may stand anywhere and the language is the first other argument.
int RunOnHost(TUnattendedHost& host, std::vector<char*> arguments) {
    if (arguments[1] == std::string_view(DiscardJournalOption))
        return RunDiscardJournal(host, std::ranges::find(arguments.begin() + 2, arguments.end(),
                                                         std::string_view(ForceOption)) !=
                                           arguments.end());
    TTargetOptions targets;
    try {
        targets = TakeTargetOptions(arguments);
    } catch (const ETargetOptionError& error) {
        host.ShowEndingError(error.Message());
        return ExitRunFailed;
    }
    if (arguments.size() < 2) {
        host.ShowEndingError("Give the language to recompile in, e.g. recompile.exe English --all");
        return ExitRunFailed;
    }
    return RunUnattendedProgram(arguments[1], host, ExitRunFailed, targets);
}

// From a console, a script or a build server, or with the output redirected,
// the run writes to the standard streams and shows no box that would wait
// for a click.
int RunUnattendedMode(const std::vector<char*>& arguments) {
    if (ConnectStandardStreams()) {
        TConsoleHost host;
        return RunOnHost(host, arguments);
    }
    TBoxHost host;
    return RunOnHost(host, arguments);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    RouteStandardStreams(TRedirectedText::Utf8);
    TUtf8Arguments arguments(__argc, __wargv);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The folder dialog needs COM on this thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = ExitRunFailed;
    std::optional<std::string> recovered;
    if (arguments.Count() >= 2 && std::string(arguments.Values()[1]) == CheckOption)
        status = RunCheckMode();
    else if (arguments.Count() >= 2)
        status = RunUnattendedMode({arguments.Values(), arguments.Values() + arguments.Count()});
    else if (RecoverStoppedRunAtStart(recovered))
        status = RunInteractive(instance, recovered);
    ::CoUninitialize();
    return status;
}
