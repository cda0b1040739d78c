// A running program that holds a file open, as one that has loaded a runtime
// package: "holdfile.exe <file>" opens the file without sharing, says so on
// standard output and stays running until it is ended from outside.

#include "sample/standins/exclusive_open.h"
#include "sample/standins/standin_main.h"

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace {

// A test that waits for the file to be held looks by opening it, and while
// it looks no one else can open it without sharing: try again for a while
// instead of ending at the first refusal.
bool OpenSoon(const std::string& path) {
    for (int attempt = 0; attempt < 3000; ++attempt) {
        if (OpenWithoutSharing(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

int StandInMain(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: holdfile <file>\n";
        return 2;
    }
    if (!OpenSoon(argv[1])) {
        std::cerr << "holdfile: cannot open '" << argv[1] << "'\n";
        return 1;
    }
    std::cout << "holding " << argv[1] << std::endl;
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
