#pragma once

// The process runner: starts a command line as a process of its own, hidden
// or shown, with standard input, output and error optionally redirected to
// files, and can hold the caller until it ends while the caller's messages
// keep flowing.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// How a command line ended. The runner's callers judge success by what the
// process leaves on disk; this record tells them a program that never ran.
struct TExecOutcome {
    // False when a redirection file could not be opened or the program could not be started.
    bool Started = false;
    // False when a stop request could not reach the process, which was left running.
    bool Ended = false;
    // The exit status once ended; on POSIX 128 plus the signal number after a signal.
    std::uint32_t ExitCode = 0;

    bool Succeeded() const { return Started && Ended && ExitCode == 0; }
};

// What the worker copies from its component when it is created.
struct TExecSettings {
    std::string Path;
    int ShowMode = 0; // 1 shown normally, 0 hidden
    std::string InputFile;
    std::string OutputFile;
    std::string ErrorFile;
};

class TtbExecThread;
using TExecNotifyEvent = std::function<void(TtbExecThread& sender)>;

// The worker: runs one command line on a thread of its own and waits for it,
// polling every 10 ms for its end or a stop request. Its events reach the main
// thread through Synchronize, OnQuitProcess before OnTerminate.
class TtbExecThread {
  public:
    TtbExecThread(TExecSettings settings, TExecNotifyEvent onQuitProcess,
                  TExecNotifyEvent onTerminate);
    // Sets the stop request and waits until the worker has finished.
    ~TtbExecThread();
    TtbExecThread(const TtbExecThread&) = delete;
    TtbExecThread& operator=(const TtbExecThread&) = delete;

    // True from construction until the process has ended and its files are closed.
    bool Running() const { return IsRunning.load(); }
    void Terminate() { StopRequested.store(true); }
    bool Terminated() const { return StopRequested.load(); }
    // Waits on the main thread until the worker has finished, events included.
    void WaitFor();
    // Valid once Running is false.
    const TExecOutcome& Outcome() const { return Result; }

  private:
    void Execute();

    const TExecSettings Settings;
    const std::string ConsoleTitle;
    const TExecNotifyEvent OnQuitProcess;
    const TExecNotifyEvent OnTerminate;
    TExecOutcome Result;
    std::atomic<bool> IsRunning{true};
    std::atomic<bool> StopRequested{false};
    std::atomic<bool> Finished{false};
    std::thread Thread;
};

class TtbExec {
  public:
    TtbExec() = default;
    // Frees the worker: a running process is asked to close and awaited.
    ~TtbExec();
    TtbExec(const TtbExec&) = delete;
    TtbExec& operator=(const TtbExec&) = delete;

    bool Active() const { return IsActive; }
    // True starts; false asks a running worker to stop and returns at once.
    void SetActive(bool active);

    // Stops and awaits an earlier worker, then runs Path on a new one; with
    // StillWait it returns once the process has ended.
    void Start();
    // Sets the stop request when active; does not wait.
    void Stop();

    // How the last command line ended; the default record while none has.
    TExecOutcome Outcome() const;

    // The complete command line, passed unchanged to the new process.
    std::string Path;
    bool Visible = false;
    std::string InputFile;
    std::string OutputFile;
    std::string ErrorFile;
    bool StillWait = true;
    TExecNotifyEvent OnTerminate;
    TExecNotifyEvent OnQuitProcess;

  private:
    bool IsActive = false;
    // Shared with a running wait, so that a handler that starts again during
    // it cannot free the worker that wait looks at.
    std::shared_ptr<TtbExecThread> Worker;
};

// Runs the command line hidden with standard output in the file, made anew,
// and waits for its end while the caller's messages keep flowing.
TExecOutcome ExecAndWait(const std::string& commandLine, const std::string& outputFile);
