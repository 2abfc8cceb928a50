#pragma once
// A plain audio source on a scene object: one clip (an audio item name) played with its
// own volume and pitch. Changes to `volume`, `pitch` and `mute` reach the sound every
// frame, so a component may drive them continuously (the bus drives its engine's pitch).
// Sources are not touched by the toolkit's effect mute; their owners set the volume.
#include "host/Audio.h"
#include "host/Object.h"

#include <string>

namespace host {

class AudioSource : public Behaviour<AudioSource> {
public:
    std::string clip;         // audio item name; empty: nothing to play
    bool loop = false;
    float volume = 1.0f;      // 0 … 1
    float pitch = 1.0f;       // playback rate; 0 holds the sound silent
    bool playOnAwake = true;  // starts when the object becomes active
    bool mute = false;

    AudioSource() = default;
    AudioSource(const AudioSource& other);  // a copy starts silent
    ~AudioSource() override;

    // Starts the clip from its beginning (a voice already sounding is cut off). Only an
    // active, enabled source plays.
    void Play();
    void Stop();
    bool isPlaying() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;
    VoiceId voice_ = 0;
    float sentGain_ = -1.0f;
    float sentPitch_ = -1.0f;
};

}  // namespace host
