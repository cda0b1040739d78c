#include "sample/standins/exclusive_open.h"

#include <fcntl.h>

bool OpenWithoutSharing(const std::string& path) {
    // Kept open on purpose: the descriptor is the point of the program.
    return open(path.c_str(), O_RDWR | O_CLOEXEC) >= 0;
}
