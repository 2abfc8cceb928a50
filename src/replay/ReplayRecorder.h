#pragma once
// Records one run as a replay: attached to a runtime, it notes the run's setup when the
// run scene is about to be built (and seeds the run there), then every input that reaches
// the run, frame by frame, until EndRun.
#include "host/InputObserver.h"
#include "host/Runtime.h"
#include "replay/Replay.h"

#include <glm/glm.hpp>

#include <optional>

namespace replay {

class ReplayRecorder : public host::InputObserver {
public:
    // The settings of the preference store that change a run (the choices the replay's own
    // fields carry are left out).
    static const std::vector<std::string>& SettingKeys();

    explicit ReplayRecorder(host::Runtime& rt);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // The run scene is about to be built: note its setup and seed the runtime with `seed`.
    void BeginRun(uint64_t seed, bool selfClosingAdverts);
    bool Recording() const { return current_.has_value(); }
    // The run's frames so far.
    int64_t Frames() const;
    // Ends the recording with what the run scored; the replay of it.
    Replay EndRun(int64_t totalScore, int64_t coins, float seconds, bool gameOver);

    void Pointer(const host::PointerEvent& event) override;
    void Key(const std::string& key, bool down) override;
    void Axis(std::string_view name, float value) override;
    void InputPhase() override;
    void Focus(bool hasFocus) override;

private:
    Event Next(EventKind kind);
    void NoteState();  // tilt, screen size, device: an event when they changed

    host::Runtime& rt_;
    std::optional<Replay> current_;
    long long startFrame_ = 0;
    float tilt_ = 0.0f;
    glm::vec2 screen_{0.0f};
    int device_ = -1;
    bool controlsReady_ = false;
};

}  // namespace replay
