// The wizard's start: interactively the warning window, then the wizard
// window; with arguments (ReadRecompileCommand) one unattended recompile with
// the saved settings and no window, the load check or a discard of the journal.

#include "engine/journal_recovery.h"
#include "engine/recompile_run.h"
#include "util/console_streams.h"
#include "util/program_options.h"
#include "util/wide.h"
#include "wizard/console_host.h"
#include "wizard/main_form.h"
#include "wizard/message_loop.h"
#include "wizard/recompile_command.h"
#include "wizard/splash_form.h"
#include "wizard/unattended_run.h"
#include "wizard/version_text.h"
#include "wizard/work_dir.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <exception>
#include <optional>
#include <string>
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

// The help of the Windows program: how to call it, and its options.
std::string HelpText(const std::string& name) {
    return UsageLines(name) + "  or:  " + name + "   (no argument: the wizard window)\n\n" +
           StandardOptionsHelp + RecompileOptionsHelp + TargetOptionsHelp;
}

// Started with arguments. From a console, a script or a build server, or with
// the output redirected, the program writes to the standard streams and shows
// no box that would wait for a click. Started without any (a shortcut, a
// scheduled task), it shows what it would have written in one box at its
// end, titled as the window and with the icon of its exit status, unless
// "--quiet" asks for none.
int RunCommandMode(const TRecompileCommand& command) {
    const std::string help = HelpText(command.ProgramName);
    if (ConnectStandardStreams()) {
        TConsoleHost host;
        return RunRecompileCommand(command, host, ExitRunFailed, help);
    }
    TEndingLinesHost host;
    const int status = RunRecompileCommand(command, host, ExitRunFailed, help);
    if (!command.Quiet && !host.Lines().empty()) {
        const UINT icon = status == ExitAllCompiled       ? MB_ICONINFORMATION
                          : status == ExitSomeNotCompiled ? MB_ICONWARNING
                                                          : MB_ICONERROR;
        ::MessageBoxW(nullptr, Utf16(EndingBoxText(host.Lines())).c_str(),
                      Utf16(WizardCaption(GetVersionText())).c_str(), MB_OK | icon | MB_TASKMODAL);
    }
    return status;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    RouteStandardStreams(TRedirectedText::Utf8);
    TUtf8Arguments arguments(__argc, __wargv);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The folder dialog needs COM on this thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The program's name as the help and the usage errors call it, not the
    // path it was started by.
    std::vector<char*> words(arguments.Values(), arguments.Values() + arguments.Count());
    char programName[] = "recompile.exe";
    if (!words.empty())
        words[0] = programName;
    const TRecompileCommand command = ReadRecompileCommand(words, programName);
    int status = ExitRunFailed;
    std::optional<std::string> recovered;
    if (command.Action != TRecompileCommand::TAction::Window)
        status = RunCommandMode(command);
    else if (RecoverStoppedRunAtStart(recovered))
        status = RunInteractive(instance, recovered);
    ::CoUninitialize();
    return status;
}
