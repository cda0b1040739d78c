/*
 * Finds the program a command line names, starts it in a process group of its own and waits for it
 * while watching for a stop. The path from FindProgram goes to SpawnChild with the arguments and
 * streams, and the pid that returns goes to AwaitChild, which turns the wait status into an
 * outcome. AwaitChild signals the negated pid, so it needs a child that leads its own group, as
 * SpawnChild makes it. No state is kept here between calls.
 */
#include "util/posix/spawn.h"

#include "util/fs.h"
#include "util/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

bool IsAbsolute(const std::string& path) {
    return path.starts_with('/') || path.starts_with('\\') ||
           (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) &&
            path[1] == ':');
}

// A name with a slash, backslash or colon is a path and is tried in one place only: in folder
// "/work", "tools/cc" is just "/work/tools/cc", while a bare "cc" is tried there and then along
// PATH.
std::string FindOne(const std::string& name, const std::string& folder, bool searchPath) {
    if (name.find_first_of("/\\:") != std::string::npos) {
        const std::string path = NativePath(InFolder(folder, name));
        return IsExecutableFile(path) ? path : "";
    }
    const std::string local = NativePath(InFolder(folder.empty() ? "." : folder, name));
    if (IsExecutableFile(local))
        return local;
    const char* path = searchPath ? std::getenv("PATH") : nullptr;
    for (std::string_view rest = path ? path : ""; !rest.empty();) {
        // Without a further colon find gives npos, which min cuts to the length left, so the last
        // entry is handled like the others.
        const size_t colon = std::min(rest.find(':'), rest.size());
        const std::string candidate = std::string(rest.substr(0, colon)) + "/" + name;
        // An empty entry, as in "/usr/bin::/bin", is skipped; it would otherwise name a file in
        // the root folder.
        if (colon > 0 && IsExecutableFile(candidate))
            return candidate;
        rest.remove_prefix(std::min(colon + 1, rest.size()));
    }
    return "";
}

// Repeats waitpid when a signal interrupts it. The result is the child once it has ended, 0 under
// WNOHANG while it still runs, or -1 for any other error.
pid_t Reap(pid_t child, int& status, int options) {
    pid_t result;
    do
        result = waitpid(child, &status, options);
    while (result < 0 && errno == EINTR);
    return result;
}

} // namespace

std::string InFolder(const std::string& folder, const std::string& path) {
    return folder.empty() || IsAbsolute(path) ? path : folder + "/" + path;
}

std::string FindProgram(const std::string& name, const std::string& folder, bool searchPath) {
    if (name.empty())
        return "";
    std::string found = FindOne(name, folder, searchPath);
    // The full name goes through the folder and PATH first, so a "cc.exe" late in PATH wins over a
    // "cc" in the folder.
    if (found.empty() && EndsWithTextAscii(name, ".exe"))
        found = FindOne(name.substr(0, name.size() - 4), folder, searchPath);
    return found;
}

pid_t SpawnChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& folder, const StandardStreams& streams) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int standard[] = {streams.Input, streams.Output, streams.Error};
    for (int target = 0; target < 3; ++target)
        if (standard[target] >= 0)
            posix_spawn_file_actions_adddup2(&actions, standard[target], target);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    // A group of its own lets a stop reach the program's children too; the
    // signals a stop uses get their default action back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    // Set while the set is still empty, so the child starts with no signal blocked; the signals
    // added below go only into the set of defaults.
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    // Group 0 makes the child's pid its group id, which the kill of -child in AwaitChild relies
    // on.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    // posix_spawn returns the error number, so it is held past the two destroy calls before it
    // goes into errno.
    const int failure =
        posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure == 0)
        return child;
    errno = failure; // for the caller's error text
    return -1;
}

TExecOutcome AwaitChild(pid_t child, const std::function<bool()>& stopRequested) {
    TExecOutcome outcome;
    outcome.Started = true;
    int status = 0;
    pid_t ended = Reap(child, status, WNOHANG);
    while (ended == 0 && !stopRequested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ended = Reap(child, status, WNOHANG);
    }
    if (ended == 0) {
        if (kill(-child, SIGTERM) != 0)
            return outcome; // left running
        ended = Reap(child, status, 0);
    }
    if (ended != child)
        return outcome;
    outcome.Ended = true;
    // An exit with 3 gives 3; an end by SIGTERM, signal 15, gives 143.
    outcome.ExitCode = static_cast<std::uint32_t>(WIFEXITED(status) ? WEXITSTATUS(status)
                                                                    : 128 + WTERMSIG(status));
    return outcome;
}
