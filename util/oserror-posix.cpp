#include "util/oserror.h"

#include <cerrno>
#include <cstring>

std::string LastOSErrorText() {
    char buffer[256];
    // The GNU strerror_r may return a static text instead of filling the buffer.
    return strerror_r(errno, buffer, sizeof buffer);
}
