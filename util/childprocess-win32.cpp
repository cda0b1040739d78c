#include "util/childprocess.h"

#include <windows.h>

namespace {

// One redirection file, inheritable by the child; closed (after a flush when
// written) when it leaves scope.
class RedirectionFile {
  public:
    RedirectionFile(const std::string& name, bool forWriting) {
        if (name.empty())
            return;
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        Handle =
            CreateFileA(name.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ, 0, &inheritable,
                        forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        Failed = Handle == INVALID_HANDLE_VALUE;
        Written = forWriting;
    }
    ~RedirectionFile() {
        if (!IsOpen())
            return;
        if (Written)
            FlushFileBuffers(Handle);
        CloseHandle(Handle);
    }
    RedirectionFile(const RedirectionFile&) = delete;
    RedirectionFile& operator=(const RedirectionFile&) = delete;

    bool IsOpen() const { return Handle != INVALID_HANDLE_VALUE; }
    bool Failed = false;
    // Replaces the given standard handle when this file is open.
    void Redirect(HANDLE& standardHandle) const {
        if (IsOpen())
            standardHandle = Handle;
    }

  private:
    HANDLE Handle = INVALID_HANDLE_VALUE;
    bool Written = false;
};

bool HasEnded(HANDLE process, DWORD milliseconds) {
    return WaitForSingleObject(process, milliseconds) != WAIT_TIMEOUT;
}

// The console window of a process started with `title` gets WM_CLOSE; false
// when no such window exists.
bool AskToClose(const std::string& title) {
    HWND console = FindWindowA(nullptr, title.c_str());
    if (!console)
        return false;
    SendMessageA(console, WM_CLOSE, 0, 0);
    return true;
}

} // namespace

TExecOutcome RunChildProcess(const TExecSettings& settings, const std::string& consoleTitle,
                             const std::function<bool()>& stopRequested) {
    STARTUPINFOA startup;
    GetStartupInfoA(&startup); // a standard handle not redirected stays the runner's own
    startup.wShowWindow = static_cast<WORD>(settings.ShowMode);
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    std::string title = consoleTitle;
    startup.lpTitle = title.data();

    // Each file is tried, also after an earlier one has failed.
    RedirectionFile input(settings.InputFile, false);
    RedirectionFile output(settings.OutputFile, true);
    RedirectionFile error(settings.ErrorFile, true);
    TExecOutcome outcome;
    if (input.Failed || output.Failed || error.Failed)
        return outcome;
    input.Redirect(startup.hStdInput);
    output.Redirect(startup.hStdOutput);
    error.Redirect(startup.hStdError);

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    std::string commandLine = settings.Path;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), &inheritable, &inheritable, TRUE,
                        CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &process))
        return outcome;
    outcome.Started = true;

    bool ended = HasEnded(process.hProcess, 10);
    while (!ended && !stopRequested())
        ended = HasEnded(process.hProcess, 10);
    if (!ended && AskToClose(consoleTitle))
        WaitForSingleObjectEx(process.hProcess, INFINITE, TRUE);

    DWORD exitCode = 0;
    outcome.Ended =
        HasEnded(process.hProcess, 0) && GetExitCodeProcess(process.hProcess, &exitCode);
    outcome.ExitCode = exitCode;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return outcome;
}
