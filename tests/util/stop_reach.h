#pragma once

// Whether a stop request can reach a child process here. On Windows it is
// sent to the child's console window, and Wine without a display has no
// windows at all; on POSIX a signal always can.
bool StopRequestsCanReachChildren();
