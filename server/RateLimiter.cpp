/*
 * Allow refills an address's bucket from the time since its last request, then takes one token or
 * refuses, all under one mutex.
 */
#include "RateLimiter.h"

#include <algorithm>

namespace server {

bool RateLimiter::Allow(const std::string& address, Clock::time_point now) {
    if (!Enabled()) return true;
    std::lock_guard lock(mutex_);
    if (now - lastSweep_ > std::chrono::minutes(1)) {
        std::erase_if(buckets_, [now](const auto& b) { return now - b.second.last > std::chrono::minutes(1); });
        lastSweep_ = now;
    }
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double seconds = std::chrono::duration<double>(now - b.last).count();
        // At rate 2 and burst 5, 1 token after 1.5 s becomes 4, and after 10 s stops at 5.
        b.tokens = std::min(burst_, b.tokens + seconds * rate_);
        b.last = now;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

}  // namespace server
