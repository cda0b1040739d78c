/*
 * Turns a moment into text in the user's locale by way of the Windows time structures, and
 * converts a file's write time to Unix seconds.
 */
#include "engine/local_date_time.h"

#include "util/wide.h"

#include <iterator>
#include <windows.h>

namespace {

SYSTEMTIME LocalSystemTime(std::time_t moment) {
    // From Unix seconds to a FILETIME (100 ns steps since 1601), then to local time.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(moment) + 11644473600ULL) * 10000000ULL;
    // FILETIME holds the 64-bit count as two 32-bit halves, the low one first.
    FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    FILETIME local{};
    SYSTEMTIME fields{};
    FileTimeToLocalFileTime(&utc, &local);
    FileTimeToSystemTime(&local, &fields);
    return fields;
}

} // namespace

std::string LocalDateTimeText(std::time_t moment) {
    const SYSTEMTIME fields = LocalSystemTime(moment);
    wchar_t date[128] = L"";
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &fields, nullptr, date, std::size(date));
    std::string text = Utf8(date);
    if (fields.wHour != 0 || fields.wMinute != 0 || fields.wSecond != 0) {
        wchar_t time[128] = L"";
        GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &fields, nullptr, time, std::size(time));
        text += ' ';
        text += Utf8(time);
    }
    return text;
}

// For example, 116444736000000000 steps make 11644473600 seconds, which gives 0, the start of
// 1970.
std::time_t FileWriteMoment(std::int64_t writeTime) {
    // 100 ns steps since 1601 to seconds since 1970.
    return static_cast<std::time_t>(writeTime / 10000000 - 11644473600LL);
}
