#pragma once
// The replays a player's game keeps, in "replays/" of the data directory: the best run of
// each mode and stage ("best-MODE-STAGE.ppr", a run that ended in a game over with a
// higher total score replaces it) and the last ten runs ("run-TIME.ppr", older ones are
// removed). File names are made here only, never from a replay's content.
#include "replay/Replay.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace replay {

struct ShelfEntry {
    std::filesystem::path path;
    bool best = false;
    int mode = 0, stage = 0;
    int64_t totalScore = 0;
    int64_t coins = 0;
    float seconds = 0.0f;
    int64_t clockMs = 0;
};

class ReplayShelf {
public:
    static constexpr size_t kLastRuns = 10;
    static constexpr const char* kFolder = "replays";

    explicit ReplayShelf(std::filesystem::path dataDir) : dir_(std::move(dataDir) / kFolder) {}
    const std::filesystem::path& dir() const { return dir_; }

    // Keeps a finished run: as one of the last runs, and as the best of its mode and stage
    // when it beats the kept one. False with `error` when it cannot be written.
    // `becameBest` (optional): the run is now the best of its mode and stage.
    bool Keep(const Replay& r, std::string* error, bool* becameBest = nullptr);
    // The best runs (mode, then stage), then the last runs, newest first. Files that
    // cannot be read are left out.
    std::vector<ShelfEntry> List() const;
    std::filesystem::path BestPath(int mode, int stage) const;
    // Where the ghost's track of that best run is kept.
    std::filesystem::path TrackPath(int mode, int stage) const;
    std::optional<Replay> Best(int mode, int stage) const;

private:
    std::filesystem::path dir_;
};

}  // namespace replay
