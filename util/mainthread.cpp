/*
 * Hands calls from worker threads to the main thread through a queue. Synchronize queues a pointer
 * to a record on its own stack, wakes the main thread and sleeps. CheckSynchronize takes the
 * records off in order, runs them and marks them done; WaitWhileDispatching repeats that between
 * the host's messages until its condition holds.
 */
#include "util/mainthread.h"

#include "util/wakeup.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// The process's first thread: static initialisation runs on it.
const std::thread::id MainThread = std::this_thread::get_id();

struct PendingCall {
    const std::function<void()>* Call;
    bool Done = false;
};

// Guards Queue and the Done flag of queued calls; Pump is not covered.
std::mutex QueueMutex;
std::condition_variable CallDone;
std::deque<PendingCall*> Queue;
std::function<void()> Pump;

} // namespace

void Synchronize(const std::function<void()>& call) {
    // The main thread must not queue its own call: it would wait for itself.
    if (std::this_thread::get_id() == MainThread) {
        call();
        return;
    }
    PendingCall pending{&call};
    std::unique_lock lock(QueueMutex);
    Queue.push_back(&pending);
    WakeMainThread();
    CallDone.wait(lock, [&] { return pending.Done; });
}

void CheckSynchronize() {
    for (;;) {
        PendingCall* pending = nullptr;
        {
            std::lock_guard lock(QueueMutex);
            if (Queue.empty())
                return;
            pending = Queue.front();
            Queue.pop_front();
        }
        // Held until the waiting worker is released, which would otherwise sleep for good.
        // Rethrowing leaves the calls further back queued for the next CheckSynchronize.
        std::exception_ptr error;
        try {
            (*pending->Call)();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(QueueMutex);
            // Once Done is set and the lock released, the worker may return and its record is
            // gone, so nothing below touches `pending`.
            pending->Done = true;
        }
        // Waiting workers share one condition variable, so all are woken and each checks its own
        // Done.
        CallDone.notify_all();
        if (error)
            std::rethrow_exception(error);
    }
}

void SetMessagePump(std::function<void()> pump) {
    Pump = std::move(pump);
}

void WaitWhileDispatching(const std::function<bool()>& done) {
    for (;;) {
        DispatchThreadMessages();
        if (Pump)
            Pump();
        CheckSynchronize();
        // Asked after the calls have run, since one of them may have made it true, and before
        // blocking.
        if (done())
            return;
        BlockUntilWoken();
    }
}
