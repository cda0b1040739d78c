// A child program for the process runner's tests. Its arguments are commands,
// run in order:
//   print TEXT   a line on standard output      error TEXT  a line on standard error
//   cat          standard input to output       cwd         the current folder as a line
//   write F T    file F holds T                 sleep MS    waits MS milliseconds
//   window       can be closed like a console   exit CODE   ends with that status
//   args         prints each remaining argument in brackets and ends
//   waitfor F    waits until file F exists (a minute at most)

#include "tests/util/exec_child.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

int RunChildCommands(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string command = argv[i];
        const char* operand = i + 1 < argc ? argv[i + 1] : "";
        if (command == "print") {
            std::cout << operand << std::endl;
            ++i;
        } else if (command == "error") {
            std::cerr << operand << std::endl;
            ++i;
        } else if (command == "cat") {
            std::cout << std::cin.rdbuf() << std::flush;
        } else if (command == "cwd") {
            // UTF-8 whatever the code page, as the test compares it.
            const std::u8string folder = std::filesystem::current_path().u8string();
            std::cout << std::string(folder.begin(), folder.end()) << std::endl;
        } else if (command == "write" && i + 2 < argc) {
            std::ofstream(operand) << argv[i + 2];
            i += 2;
        } else if (command == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(operand)));
            ++i;
        } else if (command == "waitfor") {
            // Lets a test decide when the child goes on, however slow the machine.
            for (int tick = 0; tick < 6000 && !std::filesystem::exists(operand); ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ++i;
        } else if (command == "window") {
            OpenCloseableConsoleWindow();
        } else if (command == "exit") {
            return std::stoi(operand);
        } else if (command == "args") {
            for (++i; i < argc; ++i)
                std::cout << '[' << argv[i] << ']' << std::endl;
        } else {
            std::cerr << "unknown command " << command << std::endl;
            return 2;
        }
    }
    return 0;
}
