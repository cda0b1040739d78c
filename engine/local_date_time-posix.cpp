/*
 * Turns a moment into text through a locale object made for each call and freed by its handle, and
 * reduces a file's write time to whole seconds.
 */
#include "engine/local_date_time.h"

#include <clocale>
#include <locale.h>
#include <memory>

namespace {

// A locale object of its own, so the process's global locale stays as it is.
struct LocaleDeleter {
    void operator()(locale_t locale) const { freelocale(locale); }
};
using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleDeleter>;

LocaleHandle UserTimeLocale() {
    if (locale_t locale = newlocale(LC_TIME_MASK, "", nullptr))
        return LocaleHandle(locale);
    return LocaleHandle(newlocale(LC_TIME_MASK, "C", nullptr));
}

std::string Format(const char* format, const std::tm& fields, locale_t locale) {
    char buffer[128];
    // strftime_l returns 0 when the text does not fit in the buffer, so the result is then empty
    // rather than cut off.
    const std::size_t length = strftime_l(buffer, sizeof buffer, format, &fields, locale);
    return std::string(buffer, length);
}

} // namespace

std::string LocalDateTimeText(std::time_t moment) {
    std::tm fields{};
    localtime_r(&moment, &fields);
    const LocaleHandle locale = UserTimeLocale();
    std::string text = Format("%x", fields, locale.get());
    if (fields.tm_hour != 0 || fields.tm_min != 0 || fields.tm_sec != 0)
        text += ' ' + Format("%X", fields, locale.get());
    return text;
}

std::time_t FileWriteMoment(std::int64_t writeTime) {
    // Nanoseconds to seconds; the division drops the fraction, so 1500000000 gives 1.
    return static_cast<std::time_t>(writeTime / 1000000000);
}
