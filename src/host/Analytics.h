#pragma once
// Analytics: custom events with a name and a dictionary of parameters.
#include <map>
#include <string>
#include <vector>

namespace host {

struct AnalyticsEvent {
    std::string name;
    std::map<std::string, std::string> parameters;
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void CustomEvent(const std::string& name, const std::map<std::string, std::string>& parameters) = 0;
};

// Keeps the events in memory; the runtime's service until the platform installs another,
// and what tests read.
class RecordingAnalytics : public AnalyticsService {
public:
    void CustomEvent(const std::string& name, const std::map<std::string, std::string>& parameters) override {
        events.push_back({name, parameters});
    }
    std::vector<AnalyticsEvent> events;
};

}  // namespace host
