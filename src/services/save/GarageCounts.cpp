/*
 * Fills two counts from a JSON file, both between 1 and kMaxCount. Load calls Read, which calls
 * FromJson, and the text of a failure gains the file's name on the way back.
 */
#include "services/save/GarageCounts.h"

#include "host/Log.h"
#include "host/TuningFiles.h"

namespace {
constexpr int kMaxCount = 1000;
}

bool GarageCounts::FromJson(const nlohmann::json& j, GarageCounts& out, std::string* error) {
    GarageCounts counts;
    for (auto [key, field] : {std::pair{"buses", &counts.buses}, {"hornTunes", &counts.hornTunes}}) {
        if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer() || j[key].get<long long>() < 1 ||
            j[key].get<long long>() > kMaxCount) {
            if (error) *error = std::string("'") + key + "' must be a whole number from 1 to " + std::to_string(kMaxCount);
            return false;
        }
        *field = static_cast<int>(j[key].get<long long>());
    }
    // Assigned only once both keys have passed, so a good bus count beside a bad tune count
    // changes nothing.
    out = counts;
    return true;
}

bool GarageCounts::Read(const std::filesystem::path& file, GarageCounts& out, std::string* error) {
    const auto j = host::TuningFiles::ReadPath(file, error);
    std::string why;
    if (j && FromJson(*j, out, &why)) return true;
    // Without a `j` the message from ReadPath stands; `why` is filled only by FromJson.
    if (j && error) *error = "data file '" + file.string() + "': " + why;
    return false;
}

GarageCounts GarageCounts::Load() {
    GarageCounts counts;
    std::string error;
    if (!Read(host::TuningFiles::PathOf(kFileName), counts, &error)) {
        host::Log::Error(error + "; the save keeps one bus and one horn tune");
        return GarageCounts{};
    }
    return counts;
}
