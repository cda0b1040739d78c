#include "util/childprocess.h"

#include "util/errors.h"
#include "util/fs_checks.h"
#include "util/oserror.h"
#include "util/wide.h"

#include <windows.h>

namespace {

// One redirection file, inheritable by the child; closed (after a flush when
// written) when it leaves scope. An output file is made anew as a file of the
// runner's own (OpenOwnFile), never through a reparse point that bears its name.
class RedirectionFile {
  public:
    RedirectionFile(const std::string& name, bool forWriting) {
        if (name.empty())
            return;
        Written = forWriting;
        try {
            Handle = forWriting ? reinterpret_cast<HANDLE>(OpenOwnFile(name, TOwnFileUse::Rewrite))
                                : CreateFileW(WidePath(name).c_str(), GENERIC_READ, 0, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        } catch (const EFileError& refused) {
            Failure = refused.Message();
            return;
        }
        if (Handle == INVALID_HANDLE_VALUE ||
            !SetHandleInformation(Handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
            Failure = "Cannot open file \"" + name + "\". " + LastOSErrorText();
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
    std::string Failure; // empty unless the file could not be opened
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
bool AskToClose(const std::wstring& title) {
    HWND console = FindWindowW(nullptr, title.c_str());
    if (!console)
        return false;
    SendMessageW(console, WM_CLOSE, 0, 0);
    return true;
}

// Starts the command line in a new console and waits for it; the redirection
// files are closed on return.
TExecOutcome RunInConsole(const TExecSettings& settings, const std::string& consoleTitle,
                          const std::function<bool()>& stopRequested) {
    STARTUPINFOW startup;
    GetStartupInfoW(&startup); // a standard handle not redirected stays the runner's own
    startup.wShowWindow = static_cast<WORD>(settings.ShowMode);
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    std::wstring title = Utf16(consoleTitle);
    startup.lpTitle = title.data();

    // Each file is tried, also after an earlier one has failed. Standard
    // error sharing the output's file shares its handle, so that the lines
    // of both keep their order.
    const bool merged = !settings.ErrorFile.empty() && settings.ErrorFile == settings.OutputFile;
    RedirectionFile input(settings.InputFile, false);
    RedirectionFile output(settings.OutputFile, true);
    RedirectionFile error(merged ? std::string() : settings.ErrorFile, true);
    for (const RedirectionFile* file : {&input, &output, &error})
        if (!file->Failure.empty())
            return TExecOutcome::NotStarted(TStartFailure::RedirectionFile, file->Failure);
    input.Redirect(startup.hStdInput);
    output.Redirect(startup.hStdOutput);
    (merged ? output : error).Redirect(startup.hStdError);

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const std::wstring program = Utf16(settings.Program);
    std::wstring commandLine = Utf16(settings.Path);
    const std::wstring folder = Utf16(settings.Folder);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.empty() ? nullptr : program.c_str(), commandLine.data(),
                        &inheritable, &inheritable, TRUE, CREATE_NEW_CONSOLE, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return TExecOutcome::NotStarted(TStartFailure::Program, LastOSErrorText());
    TExecOutcome outcome;
    outcome.Started = true;

    bool ended = HasEnded(process.hProcess, 10);
    while (!ended && !stopRequested())
        ended = HasEnded(process.hProcess, 10);
    if (!ended && AskToClose(title))
        WaitForSingleObjectEx(process.hProcess, INFINITE, TRUE);

    DWORD exitCode = 0;
    outcome.Ended =
        HasEnded(process.hProcess, 0) && GetExitCodeProcess(process.hProcess, &exitCode);
    outcome.ExitCode = exitCode;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return outcome;
}

// Under Wine the host of the new console inherits the redirection handles and
// closes them only a moment after the process has ended. Callers read and
// delete the output file at once, so the worker waits (a few seconds at most)
// until the files are free. On Windows they are free at once.
void AwaitRelease(const std::string& name) {
    for (int attempt = 0; !name.empty() && attempt < 500; ++attempt) {
        HANDLE probe =
            CreateFileW(WidePath(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            CloseHandle(probe);
            return;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION)
            return;
        Sleep(10);
    }
}

} // namespace

TExecOutcome RunChildProcess(const TExecSettings& settings, const std::string& consoleTitle,
                             const std::function<bool()>& stopRequested) {
    const TExecOutcome outcome = RunInConsole(settings, consoleTitle, stopRequested);
    if (outcome.Ended) { // a process left running keeps its files
        AwaitRelease(settings.InputFile);
        AwaitRelease(settings.OutputFile);
        AwaitRelease(settings.ErrorFile);
    }
    return outcome;
}
