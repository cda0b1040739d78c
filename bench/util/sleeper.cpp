// The child of the wait benchmark: sleeps the given number of milliseconds.

#include <chrono>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    std::this_thread::sleep_for(std::chrono::milliseconds(argc > 1 ? std::stoi(argv[1]) : 0));
    return 0;
}
