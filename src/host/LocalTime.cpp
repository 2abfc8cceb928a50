/*
 * Converts between time points, local calendar fields and the stored date-time text, using the C
 * library and the process's time zone.
 */
#include "host/LocalTime.h"

#include "host/Runtime.h"

#include <cstdio>
#include <ctime>

namespace host {

LocalTime LocalTime::Of(TimePoint t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    LocalTime l;
    l.year = tm.tm_year + 1900;
    l.month = tm.tm_mon + 1;
    l.day = tm.tm_mday;
    l.hour = tm.tm_hour;
    l.minute = tm.tm_min;
    l.second = tm.tm_sec;
    l.weekday = tm.tm_wday;
    l.yearDay = tm.tm_yday;
    return l;
}

LocalTime LocalTime::Now() { return Of(Runtime::Current().Now()); }

std::string LocalTime::Format() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::optional<LocalTime::TimePoint> LocalTime::Parse(const std::string& text) {
    int y, mo, d, h, mi, s;
    char tail;
    // The result must be exactly 6: a seventh item means text after the seconds. Widths are
    // maximums, so "2024-1-5T3:4:5" is accepted too.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return {};
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || y < 1970 || h < 0 || mi < 0 || s < 0)
        return {};
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Lets mktime work out whether summer time applies.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime rolls a surplus day over: 31 February 2023 becomes 3 March, and the changed day gives
    // it away.
    if (t == -1 || tm.tm_mday != d) return {};  // 31 February and the like
    return std::chrono::system_clock::from_time_t(t);
}

}  // namespace host
