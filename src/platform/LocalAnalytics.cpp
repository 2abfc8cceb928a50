/*
 * Appends an event as one JSON line, opening and closing the file within the call, so no stream is
 * held between events.
 */
#include "platform/LocalAnalytics.h"

#include "host/DateTime.h"
#include "host/Log.h"
#include "host/Runtime.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace platform {

void LocalAnalytics::CustomEvent(const std::string& name, const std::map<std::string, std::string>& parameters) {
    nlohmann::ordered_json line;
    std::string stamp;
    // Without a current runtime the time stays an empty text and the event is still written.
    if (host::Runtime* rt = host::Runtime::CurrentOrNull()) stamp = host::FormatDateTime(rt->Now(), host::DateTimeForm::T);
    line["time"] = stamp;
    line["event"] = name;
    line["parameters"] = nlohmann::ordered_json::object();
    for (const auto& [k, v] : parameters) line["parameters"][k] = v;

    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    std::ofstream out(file_, std::ios::app);
    out << line.dump() << '\n';
    out.flush();
    // The stream state covers open, write and flush alike, so this one test also catches a
    // directory that could not be made.
    if (!out && !warned_) {
        warned_ = true;
        host::Log::Warning("Analytics: cannot write " + file_.string() + "; events are dropped");
    }
}

}  // namespace platform
