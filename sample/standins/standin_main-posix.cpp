/*
 * Passes the arguments unchanged to StandInMain and returns its status.
 */
#include "sample/standins/standin_main.h"

int main(int argc, char** argv) {
    return StandInMain(argc, argv);
}
