#pragma once
// Plays a replay to its end without a window, in directories of its own, and reports what
// the run scored: what the game's service does before it accepts a score, and what a
// benchmark times. The scenes come from the caller (this layer sits below the builders).
#include "host/Runtime.h"
#include "replay/Replay.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace replay {

struct CheckResult {
    bool played = false;    // false: `error` says why the replay could not be played
    std::string error;
    bool gameOver = false;  // the run ended in a game over
    int64_t totalScore = 0; // the total score at the game over (or at the end)
    int64_t coins = 0;
    int64_t frames = 0;
};

class ReplayCheck {
public:
    using RegisterScenes = std::function<void(host::Runtime&)>;
    // `workDir`: an empty folder the run may write its save and settings into.
    static CheckResult Play(const Replay& replay, const RegisterScenes& registerScenes,
                            const std::filesystem::path& workDir);
};

}  // namespace replay
