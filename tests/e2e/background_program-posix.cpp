/*
 * Starts a program with posix_spawn and keeps its process id, by which the destructor kills it.
 */
#include "tests/e2e/background_program.h"

#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& arguments) {
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    // The array must end with a null pointer; the others point into texts, which has to outlive
    // the call.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + program);
    ProcessId = static_cast<std::uint32_t>(pid);
}

BackgroundProgram::~BackgroundProgram() {
    const auto pid = static_cast<pid_t>(ProcessId);
    kill(pid, SIGKILL);
    // Without the wait the killed child would remain a zombie.
    waitpid(pid, nullptr, 0);
}
