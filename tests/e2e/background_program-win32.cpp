/*
 * Starts a program without a console of its own and keeps its process handle until the destructor
 * has ended it.
 */
#include "tests/e2e/background_program.h"

#include <stdexcept>
#include <windows.h>

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& arguments) {
    // Quotes keep a part with spaces together: "a b.exe" with "x" gives two arguments, not three.
    std::string commandLine = "\"" + program + "\"";
    for (const std::string& argument : arguments)
        commandLine += " \"" + argument + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                        nullptr, nullptr, &startup, &process))
        throw std::runtime_error("cannot start " + program);
    // Only the process handle is needed later, to end the program and wait for it.
    CloseHandle(process.hThread);
    Handle = process.hProcess;
    ProcessId = process.dwProcessId;
}

BackgroundProgram::~BackgroundProgram() {
    TerminateProcess(Handle, 1);
    WaitForSingleObject(Handle, INFINITE);
    CloseHandle(Handle);
}
