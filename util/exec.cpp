/*
 * Runs a command line on a worker thread while the caller's thread keeps dispatching messages.
 * Start creates a TtbExecThread, whose Execute calls RunChildProcess, stores the Result, clears
 * IsRunning, passes the two events to the main thread and sets Finished last. Waiting for the
 * process means waiting on IsRunning, waiting for the worker with its events means waiting on
 * Finished. Result belongs to the worker until IsRunning is false.
 */
#include "util/exec.h"

#include "util/childprocess.h"
#include "util/mainthread.h"

#include <random>

namespace {

// The console title that lets a stop request find the process's window.
std::string RandomTitle() {
    // One generator per thread, so that callers on different threads need no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::to_string(std::uniform_int_distribution<int>(0, 65534)(generator));
}

} // namespace

// Thread is the last member declared, so the settings, handlers and flags are all built before
// Execute can use them.
TtbExecThread::TtbExecThread(TExecSettings settings, TExecNotifyEvent onQuitProcess,
                             TExecNotifyEvent onTerminate)
    : Settings(std::move(settings)), ConsoleTitle(RandomTitle()),
      OnQuitProcess(std::move(onQuitProcess)), OnTerminate(std::move(onTerminate)),
      Thread(&TtbExecThread::Execute, this) {}

TtbExecThread::~TtbExecThread() {
    Terminate();
    // An error from a handler can leave WaitFor early, hence the loop. Joining before Finished is
    // set would block the main thread while the worker may still need it for an event.
    while (!Finished.load()) {
        try {
            WaitFor();
        } catch (...) {
            // A handler's error while the worker is being freed has nowhere to go.
        }
    }
    Thread.join();
}

void TtbExecThread::WaitFor() {
    WaitWhileDispatching([this] { return Finished.load(); });
}

void TtbExecThread::Execute() {
    try {
        Result = RunChildProcess(Settings, ConsoleTitle, [this] { return Terminated(); });
    } catch (...) {
        Result = TExecOutcome{}; // out of memory: reported as not started
    }
    // Cleared only after Result is complete: whoever sees false here may read the outcome without
    // a lock.
    IsRunning.store(false);
    WakeMainThread();
    if (OnQuitProcess)
        Synchronize([this] { OnQuitProcess(*this); });
    if (OnTerminate)
        Synchronize([this] { OnTerminate(*this); });
    Finished.store(true);
    WakeMainThread();
}

TtbExec::~TtbExec() = default;

void TtbExec::SetActive(bool active) {
    if (active) {
        Start();
    } else if (IsActive) {
        // Stop acts only while IsActive is set, so the flag is cleared after the call.
        Stop();
        IsActive = false;
    }
}

void TtbExec::Start() {
    if (Worker) {
        Worker->Terminate();
        Worker->WaitFor();
        Worker.reset();
    }
    IsActive = true;
    TExecSettings settings{Path,      Visible ? 1 : 0, InputFile, OutputFile,
                           ErrorFile, Program,         Folder};
    auto worker = std::make_shared<TtbExecThread>(std::move(settings), OnQuitProcess, OnTerminate);
    Worker = worker;
    if (!StillWait)
        return;
    // Waits for the process, not for the worker: OnQuitProcess and OnTerminate may still be due
    // when Start returns.
    WaitWhileDispatching([&worker] { return !worker->Running(); });
    IsActive = false;
}

void TtbExec::Stop() {
    if (IsActive && Worker)
        Worker->Terminate();
}

TExecOutcome TtbExec::Outcome() const {
    // While the worker runs it may be writing its Result, so the default record is given instead.
    return Worker && !Worker->Running() ? Worker->Outcome() : TExecOutcome{};
}

namespace {

TExecOutcome StartAndWait(TtbExec& exec) {
    exec.StillWait = true;
    exec.Start();
    return exec.Outcome();
}

} // namespace

TExecOutcome ExecAndWait(const std::string& commandLine, const std::string& outputFile) {
    TtbExec exec;
    exec.Path = commandLine;
    exec.OutputFile = outputFile;
    return StartAndWait(exec);
}

TExecOutcome RunProgramAndWait(const TProgramCall& call) {
    TtbExec exec;
    exec.Program = call.Program;
    exec.Path = call.CommandLine;
    exec.Folder = call.Folder;
    exec.OutputFile = call.OutputFile;
    exec.ErrorFile = call.OutputFile;
    return StartAndWait(exec);
}
