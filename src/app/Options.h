#pragma once
// Command-line options of the parapap executable.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct Options {
    std::filesystem::path dataDir;
    std::filesystem::path configDir;
    uint64_t seed = 0;
    std::optional<std::chrono::system_clock::time_point> clock;
    bool headless = false;
    bool demo = false;
    long long frames = -1;  // < 0: until the game ends
};

// Local date-time text "YYYY-MM-DDTHH:MM:SS" to a time point; empty when malformed.
std::optional<std::chrono::system_clock::time_point> ParseLocalClock(const std::string& text);

}  // namespace app
