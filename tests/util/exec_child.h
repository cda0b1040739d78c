#pragma once

// Makes the child test program reachable by a stop request the way a console
// program is on Windows: a top-level window titled as its console that ends
// the process on WM_CLOSE. Nothing to do on POSIX, where SIGTERM reaches it.
void OpenCloseableConsoleWindow();

// The child's commands, its arguments in UTF-8: each build's entry point
// hands them over (wmain's wide ones on Windows).
int RunChildCommands(int argc, char** argv);
