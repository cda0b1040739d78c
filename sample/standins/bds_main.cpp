// Stand-in for the IDE's program "bin\bds.exe": it only stays running, as an
// open IDE does, until it is ended from outside.

#include <chrono>
#include <thread>

int main() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
