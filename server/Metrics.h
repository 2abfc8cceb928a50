#pragma once
// Request counters for /metrics, in the Prometheus text format: requests, errors and a
// latency histogram per endpoint.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace server {

class Metrics {
public:
    explicit Metrics(std::vector<std::string> endpoints);
    // The endpoint's place; unknown paths count under "other".
    size_t Index(const std::string& path) const;
    void Record(size_t endpoint, int status, double seconds);
    std::string Text() const;

private:
    static constexpr std::array<double, 11> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.02, 0.05,
                                                        0.1,   0.25,   0.5,   1.0,  2.5};
    struct Counters {
        std::atomic<uint64_t> requests{0};
        std::atomic<uint64_t> errors{0};      // 5xx: the service failed
        std::atomic<uint64_t> refused{0};     // 4xx: the request was refused
        std::atomic<uint64_t> microseconds{0};
        std::array<std::atomic<uint64_t>, kBuckets.size()> buckets{};
    };
    std::vector<std::string> endpoints_;
    std::vector<Counters> counters_;
};

}  // namespace server
