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

// Why a process was not started.
enum class TStartFailure {
    None,            // it started, or no start was tried
    RedirectionFile, // a redirection file could not be opened
    Program,         // the program could not be started (missing, no program, folder gone)
};

// How a command line ended. The runner's callers judge success by what the
// process leaves on disk; this record tells them a program that never ran.
struct TExecOutcome {
    // False when a redirection file could not be opened or the program could not be started.
    bool Started = false;
    // False when a stop request could not reach the process, which was left running.
    bool Ended = false;
    // The exit status once ended; on POSIX 128 plus the signal number after a signal.
    std::uint32_t ExitCode = 0;
    TStartFailure Failure = TStartFailure::None;
    // The system's text for the failure, e.g. "File not found"; empty when started.
    std::string FailureText;

    bool Succeeded() const { return Started && Ended && ExitCode == 0; }

    static TExecOutcome NotStarted(TStartFailure failure, std::string text) {
        TExecOutcome outcome;
        outcome.Failure = failure;
        outcome.FailureText = std::move(text);
        return outcome;
    }
};

// What the worker copies from its component when it is created.
struct TExecSettings {
    std::string Path;
    int ShowMode = 0; // 1 shown normally, 0 hidden
    std::string InputFile;
    std::string OutputFile;
    std::string ErrorFile; // the same name as OutputFile: both go to one file, in order
    std::string Program;   // the program file; empty: the command line's first word
    std::string Folder;    // the process's current folder; empty: the runner's own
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
    std::string Program;
    std::string Folder;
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

// A program started as the process itself, no command interpreter between:
// no code page, quoting or '%' of a batch file comes into play.
struct TProgramCall {
    std::string Program;     // the program file's path
    std::string CommandLine; // as the program gets it, its own (quoted) path first
    std::string Folder;      // the process's current folder
    // Standard output and error, in the order they come; made anew, never
    // through a link (OpenOwnFile).
    std::string OutputFile;
};

// Runs the call hidden and waits for its end while the caller's messages keep
// flowing. A program that cannot be started (missing, not a program, its
// folder gone) gives an outcome that is not Started, with the reason.
TExecOutcome RunProgramAndWait(const TProgramCall& call);
