#pragma once
// Local date-time texts as the preference store keeps them ("2026-03-02 09:30:00"), and
// back. A text that does not read as one gives nothing.
#include <chrono>
#include <optional>
#include <string>

namespace host {

std::string ToDateTimeText(std::chrono::system_clock::time_point t);
// "YYYY-MM-DD HH:MM:SS" with `separator` between the date and the time (' ' as stored, 'T'
// on the command line).
std::optional<std::chrono::system_clock::time_point> ParseDateTimeText(const std::string& text, char separator = ' ');

}  // namespace host
