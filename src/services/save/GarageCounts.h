#pragma once
// How many buses and horn tunes the garage offers (B and T of the record's repairs), kept
// in data/garage.json, which the garage reads as well.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

struct GarageCounts {
    int buses = 1;
    int hornTunes = 1;

    static constexpr const char* kFileName = "garage.json";

    // The counts of a garage.json object; false and `error` when one is not a whole number
    // from 1 to 1000 (`out` is then untouched).
    static bool FromJson(const nlohmann::json& j, GarageCounts& out, std::string* error = nullptr);
    // Reads `file`; false and `error` (naming the file) when it is missing or malformed.
    static bool Read(const std::filesystem::path& file, GarageCounts& out, std::string* error = nullptr);
    // data/garage.json, or one bus and one tune (with an error line) when it cannot be read:
    // lists are never shortened, so a smaller count loses nothing.
    static GarageCounts Load();
};
