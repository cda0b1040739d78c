#pragma once

// The window's own message loop (Windows only): it runs until a quit message.

// Each message goes to its top window's dialog handling first, so that Tab
// and Esc work in windows that are no dialogs of the system, and is
// dispatched otherwise. Calls queued for the main thread run whenever the loop
// wakes, so a process runner's events reach the window thread while it waits
// for the user, not only during a run's wait.
void RunMessageLoop();
