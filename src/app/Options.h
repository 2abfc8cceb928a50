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

// The last year a fixed clock may start in: the game's clock counts nanoseconds and ends in
// April 2262, and dates stored from a later clock would come back as the 19th century.
constexpr int kLastClockYear = 2261;

// Local date-time text "YYYY-MM-DDTHH:MM:SS" (years 1970 to kLastClockYear) to a time
// point; empty, with what is wrong in `error`, otherwise.
std::optional<std::chrono::system_clock::time_point> ParseLocalClock(const std::string& text,
                                                                     std::string* error = nullptr);

}  // namespace app
