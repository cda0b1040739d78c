#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The moment as the user reads it: the date in the user's short date format,
// then a space and the time in the long time format; the time is left out at
// midnight to the second. Windows uses the user's locale settings; POSIX uses
// the locale that the environment names for LC_TIME (LC_ALL, LC_TIME, LANG),
// with strftime's "%x" and "%X", and the "C" locale when none is set or it is
// unknown.
std::string LocalDateTimeText(std::time_t moment);

// The moment of a file's last write as FileState holds it (WriteTime).
std::time_t FileWriteMoment(std::int64_t writeTime);
