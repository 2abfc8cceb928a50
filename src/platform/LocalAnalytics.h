#pragma once
// Analytics kept on this machine: one JSON line per event in analytics.jsonl of the data
// directory ({"time":"...","event":"GameOver","parameters":{"Mode":"RUSH",...}}).
#include "host/Analytics.h"

#include <filesystem>

namespace platform {

class LocalAnalytics : public host::AnalyticsService {
public:
    explicit LocalAnalytics(std::filesystem::path file) : file_(std::move(file)) {}
    void CustomEvent(const std::string& name, const std::map<std::string, std::string>& parameters) override;
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    bool warned_ = false;
};

}  // namespace platform
