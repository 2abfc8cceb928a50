#include "services/save/GarageCounts.h"

#include "host/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace {
constexpr int kMaxCount = 1000;
}

bool GarageCounts::Read(const std::filesystem::path& file, GarageCounts& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "garage data '" + file.string() + "': " + why;
        return false;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    GarageCounts counts;
    for (auto [key, field] : {std::pair{"buses", &counts.buses}, {"hornTunes", &counts.hornTunes}}) {
        if (!j.contains(key) || !j[key].is_number_integer() || j[key].get<long long>() < 1 ||
            j[key].get<long long>() > kMaxCount)
            return fail(std::string("'") + key + "' must be a whole number from 1 to " + std::to_string(kMaxCount));
        *field = static_cast<int>(j[key].get<long long>());
    }
    out = counts;
    return true;
}

GarageCounts GarageCounts::Load() {
    GarageCounts counts;
    std::string error;
    if (!Read(TuningDataPath(kFileName), counts, &error)) {
        host::Log::Error(error + "; the save keeps one bus and one horn tune");
        return GarageCounts{};
    }
    return counts;
}

std::filesystem::path TuningDataPath(std::string_view file) {
    return std::filesystem::path(PARAPAP_SOURCE_DIR) / "data" / std::filesystem::path(file);
}
