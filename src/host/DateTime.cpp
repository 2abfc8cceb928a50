/*
 * Converts between time points, local calendar fields and the fixed 19-character date-time text.
 * Formatting and LocalTime go through LocalFields, while ParseDateTime goes the other way through
 * mktime, so both directions follow the process's time zone. Fractions of a second are not kept.
 */
#include "host/DateTime.h"

#include "host/Runtime.h"

#include <ctime>

namespace host {

namespace {

std::tm LocalFields(TimePoint t) {
    const std::time_t s = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&s, &tm);
    return tm;
}

// The number written in text[at, at + digits), or -1 when any of it is not a digit.
int Digits(std::string_view text, size_t at, size_t digits) {
    // The caller must know that the range lies inside the text; ParseDateTime checks the length of
    // 19 first.
    int n = 0;
    for (size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

}  // namespace

std::string FormatLocal(TimePoint t, const char* pattern) {
    const std::tm tm = LocalFields(t);
    // When the result and its terminator do not fit in 64 bytes, strftime returns 0 and the text
    // comes out empty.
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    return std::string(buf, n);
}

std::string FormatDateTime(TimePoint t, DateTimeForm form) {
    return FormatLocal(t, form == DateTimeForm::T ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d %H:%M:%S");
}

std::optional<TimePoint> ParseDateTime(std::string_view text) {
    // YYYY-MM-DD?HH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':') return {};
    if (text[10] != static_cast<char>(DateTimeForm::Spaced) && text[10] != static_cast<char>(DateTimeForm::T))
        return {};
    const int y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
    const int h = Digits(text, 11, 2), mi = Digits(text, 14, 2), s = Digits(text, 17, 2);
    // The -1 that Digits gives for a non-digit falls outside each of these ranges as well.
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return {};
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime carries impossible days over: 2026-02-31 becomes 3 March, and 3 differs from the 31
    // asked for.
    if (t == -1 || tm.tm_mday != d) return {};  // 31 February and the like
    return std::chrono::system_clock::from_time_t(t);
}

LocalTime LocalTime::Of(TimePoint t) {
    const std::tm tm = LocalFields(t);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday, tm.tm_yday};
}

LocalTime LocalTime::Now() { return Of(Runtime::Current().Now()); }

}  // namespace host
