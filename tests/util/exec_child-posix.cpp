#include "tests/util/exec_child.h"

void OpenCloseableConsoleWindow() {}
