#pragma once
// Time stamps of the service: UTC, ISO 8601, to the second ("2026-12-24T12:00:00Z").
#include <chrono>
#include <string>

namespace server {

std::string TimeText(std::chrono::system_clock::time_point t);
inline std::string NowText() { return TimeText(std::chrono::system_clock::now()); }
inline int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace server
