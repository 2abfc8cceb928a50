#pragma once
// Local date-time texts: "YYYY-MM-DD HH:MM:SS" with a chosen separator between the date and
// the time, read and written in the local time zone.
#include <chrono>
#include <optional>
#include <string>

namespace host {

// The time point of a local date-time text; empty when the text is malformed or names a
// day that does not exist (31 February).
std::optional<std::chrono::system_clock::time_point> ParseLocalDateTime(const std::string& text, char separator = ' ');
std::string FormatLocalDateTime(std::chrono::system_clock::time_point t, char separator = ' ');

}  // namespace host
