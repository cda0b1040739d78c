#pragma once

// Calls from worker threads onto the main thread (the process's first thread),
// and the main thread's wait that keeps the host's messages flowing.

#include <functional>

// Runs the call on the main thread and returns once it has run. On the main
// thread itself it runs at once. An exception leaves the call on the main thread.
void Synchronize(const std::function<void()>& call);

// Runs the calls that wait for the main thread; the host's own message loop
// calls it whenever it wakes. Main thread only.
void CheckSynchronize();

// The host's message dispatching, called by WaitWhileDispatching each time it
// wakes. On Windows the wait dispatches the thread's window messages itself,
// so a host needs none there.
void SetMessagePump(std::function<void()> pump);

// Wakes a main thread that sits in WaitWhileDispatching, so that it pumps and
// checks again; a host calls it when messages arrive. Safe from any thread.
void WakeMainThread();

// Blocks the main thread until `done` is true. Meanwhile it dispatches the
// thread's messages (a quit message is removed and dropped), calls the pump
// and runs synchronised calls; it never spins.
void WaitWhileDispatching(const std::function<bool()>& done);
