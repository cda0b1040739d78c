#pragma once

// The platform's part of the main thread's wait: how it sleeps until woken and
// which messages of its own it dispatches.

// Removes every message of the calling thread's queue and dispatches it,
// except a quit message, which is dropped. Nothing to do on POSIX.
void DispatchThreadMessages();

// Sleeps until WakeMainThread is called or the thread's message queue gets
// input; returns at once when a wake-up came since the last return.
void BlockUntilWoken();
