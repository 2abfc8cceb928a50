/*
 * Counts requests per endpoint in atomic counters and prints them as Prometheus text. Index turns
 * a path into a position, Record adds one finished request at that position, and Text reads the
 * same counters while recording goes on. endpoints_ and counters_ are parallel vectors whose size
 * is fixed after construction, so none of these methods takes a lock.
 */
#include "Metrics.h"

#include <cstdio>

namespace server {

// counters_ is sized from endpoints_, not from the moved-from parameter, which works because
// endpoints_ is declared first. The extra counter belongs to "other", appended in the body.
Metrics::Metrics(std::vector<std::string> endpoints) : endpoints_(std::move(endpoints)), counters_(endpoints_.size() + 1) {
    endpoints_.push_back("other");
}

size_t Metrics::Index(const std::string& path) const {
    for (size_t i = 0; i + 1 < endpoints_.size(); ++i)
        if (endpoints_[i] == path) return i;
    return endpoints_.size() - 1;
}

void Metrics::Record(size_t endpoint, int status, double seconds) {
    Counters& c = counters_.at(endpoint);
    c.requests.fetch_add(1, std::memory_order_relaxed);
    if (status >= 500)
        c.errors.fetch_add(1, std::memory_order_relaxed);
    else if (status >= 400)
        c.refused.fetch_add(1, std::memory_order_relaxed);
    c.microseconds.fetch_add(static_cast<uint64_t>(seconds * 1e6), std::memory_order_relaxed);
    // Buckets are cumulative, as Prometheus expects: 0.03 s adds one to the 0.05 bucket and to
    // each larger one, while 3 s adds to none and shows only under +Inf.
    for (size_t b = 0; b < kBuckets.size(); ++b)
        if (seconds <= kBuckets[b]) c.buckets[b].fetch_add(1, std::memory_order_relaxed);
}

std::string Metrics::Text() const {
    std::string out;
    auto line = [&out](const std::string& name, const std::string& labels, double value) {
        char num[64];
        // 17 significant digits print whole counts up to 2^53 without rounding.
        std::snprintf(num, sizeof num, "%.17g", value);
        out += name + "{" + labels + "} " + num + "\n";
    };
    out += "# HELP parapap_requests_total Requests answered, by endpoint.\n# TYPE parapap_requests_total counter\n";
    for (size_t i = 0; i < endpoints_.size(); ++i)
        line("parapap_requests_total", "endpoint=\"" + endpoints_[i] + "\"", double(counters_[i].requests.load()));
    out += "# HELP parapap_request_errors_total Requests that failed inside the service (5xx).\n"
           "# TYPE parapap_request_errors_total counter\n";
    for (size_t i = 0; i < endpoints_.size(); ++i)
        line("parapap_request_errors_total", "endpoint=\"" + endpoints_[i] + "\"", double(counters_[i].errors.load()));
    out += "# HELP parapap_requests_refused_total Requests refused (4xx).\n"
           "# TYPE parapap_requests_refused_total counter\n";
    for (size_t i = 0; i < endpoints_.size(); ++i)
        line("parapap_requests_refused_total", "endpoint=\"" + endpoints_[i] + "\"",
             double(counters_[i].refused.load()));
    out += "# HELP parapap_request_seconds Time to answer a request.\n# TYPE parapap_request_seconds histogram\n";
    for (size_t i = 0; i < endpoints_.size(); ++i) {
        const std::string ep = "endpoint=\"" + endpoints_[i] + "\"";
        for (size_t b = 0; b < kBuckets.size(); ++b) {
            char le[32];
            std::snprintf(le, sizeof le, "%g", kBuckets[b]);
            line("parapap_request_seconds_bucket", ep + ",le=\"" + le + "\"", double(counters_[i].buckets[b].load()));
        }
        // +Inf covers every duration, so the request count serves as its value.
        line("parapap_request_seconds_bucket", ep + ",le=\"+Inf\"", double(counters_[i].requests.load()));
        line("parapap_request_seconds_sum", ep, double(counters_[i].microseconds.load()) / 1e6);
        line("parapap_request_seconds_count", ep, double(counters_[i].requests.load()));
    }
    return out;
}

}  // namespace server
