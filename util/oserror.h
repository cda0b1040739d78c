#pragma once

// The operating system's text for the error of the last failed call on this
// thread (GetLastError on Windows, errno on POSIX), for error messages.

#include <string>

std::string LastOSErrorText();
