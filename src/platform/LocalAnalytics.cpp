#include "platform/LocalAnalytics.h"

#include "host/Log.h"
#include "host/Runtime.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <fstream>

namespace platform {

void LocalAnalytics::CustomEvent(const std::string& name, const std::map<std::string, std::string>& parameters) {
    nlohmann::ordered_json line;
    char stamp[32] = "";
    if (host::Runtime* rt = host::Runtime::CurrentOrNull()) {
        const std::time_t t = std::chrono::system_clock::to_time_t(rt->Now());
        std::tm tm{};
        localtime_r(&t, &tm);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    }
    line["time"] = stamp;
    line["event"] = name;
    line["parameters"] = nlohmann::ordered_json::object();
    for (const auto& [k, v] : parameters) line["parameters"][k] = v;

    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    std::ofstream out(file_, std::ios::app);
    out << line.dump() << '\n';
    out.flush();
    if (!out && !warned_) {
        warned_ = true;
        host::Log::Warning("Analytics: cannot write " + file_.string() + "; events are dropped");
    }
}

}  // namespace platform
