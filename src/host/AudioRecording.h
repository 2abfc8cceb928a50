#pragma once
// The backend of headless runs and tests: no sound, but every started item is written
// down (the name as asked, the volume, the frame) and the voices play out in time: a
// one-shot ends after its length (divided by its pitch), a fade-out ramps the gain to 0
// over its length, a loop goes on until stopped.
#include "host/Audio.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class RecordingBackend : public AudioBackend {
public:
    struct Started {
        std::string name;      // as asked (an alias, say)
        std::string item;      // the item that played (the one the alias names)
        std::string category;
        float volume = 1.0f;   // as asked
        float gain = 1.0f;     // effective gain at the start
        float pitch = 1.0f;
        bool loop = false;
        bool music = false;
        bool source = false;   // an AudioSource started it
        long long frame = 0;
        VoiceId voice = 0;
    };
    struct Playing {
        VoiceId id = 0;
        std::string item;
        std::string category;
        float gain = 1.0f;     // current gain, fade included
        float pitch = 1.0f;
        bool loop = false;
        bool music = false;
        bool source = false;
        bool fading = false;
        float position = 0.0f;   // seconds into the item
        float length = 0.0f;     // the item's length
        float baseGain = 1.0f;   // gain before the fade
        float fadeLeft = 0.0f;   // seconds of fade-out left
        float fadeTotal = 0.0f;
    };

    // Oldest entries are dropped beyond this many (a long headless run stays bounded).
    static constexpr size_t kMaxHistory = 100000;

    // `frame` tells the frame number stamped on each start (0 when not given).
    explicit RecordingBackend(std::function<long long()> frame = {});

    VoiceId Start(const VoiceRequest& request) override;
    void Stop(VoiceId voice, float fadeOut) override;
    void SetGain(VoiceId voice, float gain) override;
    void SetPitch(VoiceId voice, float pitch) override;
    bool IsPlaying(VoiceId voice) const override;
    void Update(float dt) override;

    const std::deque<Started>& history() const { return history_; }
    // Starts stamped with the current frame.
    std::vector<Started> StartedThisFrame() const;
    // How many times an item started (by its name as asked or by its item name).
    int CountStarted(std::string_view name) const;
    bool WasStarted(std::string_view name) const { return CountStarted(name) > 0; }
    const Started* LastStarted() const { return history_.empty() ? nullptr : &history_.back(); }
    void ClearHistory() { history_.clear(); }

    const std::vector<Playing>& playing() const { return voices_; }
    const Playing* Find(VoiceId voice) const;
    // The first voice of an item sounding, or null.
    const Playing* FindPlaying(std::string_view item) const;

private:
    std::function<long long()> frame_;
    std::deque<Started> history_;
    std::vector<Playing> voices_;
    VoiceId next_ = 1;
};

}  // namespace host
