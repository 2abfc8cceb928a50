/*
 * Decodes the download reply, accepting all three fields or nothing.
 */
#include "services/CloudData.h"

#include <nlohmann/json.hpp>

std::optional<CloudData> CloudData::FromJson(std::string_view text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    // Parsing runs with exceptions off, so malformed text gives a discarded value, which fails
    // this test just as an array or a number does.
    if (!j.is_object()) return std::nullopt;
    CloudData d;
    for (auto [key, field] : {std::pair{"player_email", &d.player_email}, std::pair{"player_data", &d.player_data},
                              std::pair{"player_last_save", &d.player_last_save}}) {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return std::nullopt;
        *field = it->get<std::string>();
    }
    return d;
}
