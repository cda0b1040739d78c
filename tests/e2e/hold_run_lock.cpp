// Another recompile that holds the installation: "holdlock <lock file>
// <ready file>" takes the lock file's lock as a run does, then writes the
// ready file and stays running until it is ended from outside.

#include "util/file_lock.h"
#include "util/fs.h"

#include <chrono>
#include <iostream>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: holdlock <lock file> <ready file>\n";
        return 2;
    }
    const TLockAttempt attempt = TryLockFile(argv[1]);
    if (!attempt.Lock) {
        std::cerr << "holdlock: process " << attempt.Holder << " holds " << argv[1] << "\n";
        return 1;
    }
    WriteFileBytes(argv[2], "holding\n");
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
