#pragma once
// How many buses and horn tunes the garage offers (B and T of the record's repairs), kept
// in data/garage.json, which the garage reads as well.
#include <filesystem>
#include <string>
#include <string_view>

struct GarageCounts {
    int buses = 1;
    int hornTunes = 1;

    static constexpr const char* kFileName = "garage.json";

    // Reads `file`; false and `error` when it is missing or malformed (counts must be
    // whole numbers from 1 to 1000).
    static bool Read(const std::filesystem::path& file, GarageCounts& out, std::string* error = nullptr);
    // data/garage.json, or one bus and one tune (with an error line) when it cannot be read:
    // lists are never shortened, so a smaller count loses nothing.
    static GarageCounts Load();
};

// A file of the game's tuning data (the repository's data/ folder).
std::filesystem::path TuningDataPath(std::string_view file);
