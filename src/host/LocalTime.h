#pragma once
// Local date and time as the game reads and stores it: the calendar fields of a time point
// and the date-time text "YYYY-MM-DDTHH:MM:SS" kept in the preference store (local time).
#include <chrono>
#include <optional>
#include <string>

namespace host {

struct LocalTime {
    int year = 1970;
    int month = 1;    // 1 … 12
    int day = 1;      // 1 … 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;  // Sunday 0, Monday 1 … Saturday 6
    int yearDay = 0;  // 0 … 365

    using TimePoint = std::chrono::system_clock::time_point;

    static LocalTime Of(TimePoint t);
    // The runtime's clock (fixed by tests and by --clock).
    static LocalTime Now();
    // Seconds since local midnight.
    int SecondsOfDay() const { return hour * 3600 + minute * 60 + second; }
    bool SameDate(const LocalTime& o) const { return year == o.year && yearDay == o.yearDay; }

    std::string Format() const;
    static std::string Format(TimePoint t) { return Of(t).Format(); }
    // The time point of a date-time text; empty when the text is malformed or names no
    // real date (31 February) or lies before 1970.
    static std::optional<TimePoint> Parse(const std::string& text);
};

}  // namespace host
