// Stand-in for the IDE's program "bin\bds.exe": it only stays running, as an
// open IDE does, until it is ended from outside.

#include "sample/standins/standin_main.h"
#include <chrono>
#include <thread>

int StandInMain(int, char**) {
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
