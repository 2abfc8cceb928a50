#pragma once
// Local date and time as the game reads and writes it: the calendar fields of a time point,
// and the one date-time text of the preference store and of --clock, in local time:
// "2026-03-02 09:30:00", or "2026-03-02T09:30:00" with a T between the date and the time.
// The reader takes both forms, so whatever an earlier version stored still reads.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace host {

using TimePoint = std::chrono::system_clock::time_point;

// What stands between the date and the time. Each preference key keeps the form it has
// always been written in ("FreeGift" and "LastShare" spaced, "LastMission" and
// "TotalPlaytime" with the T).
enum class DateTimeForm : char { Spaced = ' ', T = 'T' };

std::string FormatDateTime(TimePoint t, DateTimeForm form = DateTimeForm::Spaced);
// The time point of a date-time text in either form; empty when the text is not exactly one
// of them (no blanks around it, two digits a field), names no real date (31 February) or
// lies before 1970.
std::optional<TimePoint> ParseDateTime(std::string_view text);
// `t` in local time through a strftime pattern ("%Y%m%d-%H%M%S"): file names and stamps.
std::string FormatLocal(TimePoint t, const char* pattern);

struct LocalTime {
    int year = 1970;
    int month = 1;    // 1 … 12
    int day = 1;      // 1 … 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;  // Sunday 0, Monday 1 … Saturday 6
    int yearDay = 0;  // 0 … 365

    static LocalTime Of(TimePoint t);
    // The runtime's clock (fixed by tests and by --clock).
    static LocalTime Now();
    // Seconds since local midnight.
    int SecondsOfDay() const { return hour * 3600 + minute * 60 + second; }
    bool SameDate(const LocalTime& o) const { return year == o.year && yearDay == o.yearDay; }
};

}  // namespace host
