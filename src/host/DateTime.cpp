#include "host/DateTime.h"

#include <cstdio>
#include <ctime>

namespace host {

std::optional<std::chrono::system_clock::time_point> ParseLocalDateTime(const std::string& text, char separator) {
    int y, mo, d, h, mi, s;
    char sep, tail;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%c", &y, &mo, &d, &sep, &h, &mi, &s, &tail) != 7 ||
        sep != separator)
        return {};
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || y < 1970 || h < 0 || mi < 0 || s < 0)
        return {};
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == -1 || tm.tm_mday != d) return {};
    return std::chrono::system_clock::from_time_t(t);
}

std::string FormatLocalDateTime(std::chrono::system_clock::time_point t, char separator) {
    const std::time_t s = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&s, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d%c%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  separator, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}  // namespace host
