/*
 * Hands argv unchanged to RunChildCommands; the window command does nothing here.
 */
#include "tests/util/exec_child.h"

void OpenCloseableConsoleWindow() {}

int main(int argc, char** argv) {
    return RunChildCommands(argc, argv);
}
