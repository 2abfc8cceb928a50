#pragma once
// Plays a replay's input into a runtime: the player record and the settings go into the
// (throw-away) data and config directories before the run scene loads, the clock and the
// seed are restored just before it is built, then each frame's recorded input is fed at
// the moment it came in: before the frame's step, or in its input phase.
#include "host/InputObserver.h"
#include "host/Runtime.h"
#include "replay/Replay.h"

#include <glm/glm.hpp>

#include <string>

namespace replay {

class ReplayPlayer : public host::InputObserver {
public:
    ReplayPlayer(host::Runtime& rt, Replay replay);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    const Replay& replay() const { return replay_; }

    // The run's choices and settings into the preference store and its player record into
    // the data directory. False with `error` when the record cannot be used.
    bool Prepare(std::string* error);
    // The run scene is about to be built: the clock and the seed of the recorded run.
    void BeginRun();
    bool Begun() const { return begun_; }
    // Feeds the input that came before the next frame's step.
    void BeforeStep();
    // Frames of the run played so far; all of them?
    int64_t Frame() const { return begun_ ? rt_.frameCount() - startFrame_ : 0; }
    bool Finished() const { return begun_ && Frame() >= replay_.frames; }

    void InputPhase() override;

private:
    void Feed(int64_t frame, bool beforeStep);
    void Apply(const Event& e);

    host::Runtime& rt_;
    Replay replay_;
    bool begun_ = false;
    long long startFrame_ = 0;
    size_t next_ = 0;  // the first event not fed yet
    glm::vec2 screen_{0.0f};
};

}  // namespace replay
