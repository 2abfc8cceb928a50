/*
 * Formats through gmtime_r, so the text is UTC whatever the machine's time zone, and fractions are
 * dropped.
 */
#include "Clock.h"

#include <ctime>

namespace server {

std::string TimeText(std::chrono::system_clock::time_point t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

}  // namespace server
