#include "app/Options.h"

#include "host/DateTime.h"

#include <cstdlib>

namespace app {

std::optional<std::chrono::system_clock::time_point> ParseLocalClock(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "'" + text + "' " + why;
        return std::nullopt;
    };
    // the year first: a later one would not fit the clock once it is made a time point
    if (text.size() >= 4 && text.find_first_not_of("0123456789") >= 4 && std::atoi(text.substr(0, 4).c_str()) > kLastClockYear)
        return fail("is after " + std::to_string(kLastClockYear) + ", the last year the game's clock can keep");
    const auto t = host::ParseDateTime(text);
    if (!t) return fail("is not a local date-time from 1970 to " + std::to_string(kLastClockYear) +
                        " like 2026-03-02T09:30:00");
    return t;
}

}  // namespace app
