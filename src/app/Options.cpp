/*
 * Turns clock text into a time point through the host date parser.
 */
#include "app/Options.h"

#include "host/DateTime.h"

namespace app {

std::optional<std::chrono::system_clock::time_point> ParseLocalClock(const std::string& text) {
    return host::ParseDateTime(text);
}

}  // namespace app
