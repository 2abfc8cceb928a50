#pragma once
// A token bucket per client address: `perSecond` requests a second on average, bursts of
// up to `burst`. Addresses not seen for a minute are forgotten.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(double perSecond, double burst) : rate_(perSecond), burst_(burst) {}
    bool Enabled() const { return rate_ > 0; }
    // True when `address` may make one more request at `now`.
    bool Allow(const std::string& address, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    double rate_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point lastSweep_{};
};

}  // namespace server
