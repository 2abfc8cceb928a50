#pragma once
// The audio toolkit the game plays its sounds through: named items with categories, play
// (optionally at a volume), stop with a fade-out, stop a category, music, mute and unmute
// of all effects, and plain audio sources (AudioSource.h) with volume and pitch.
//
// Game code reads `Audio::Play(item)`, `Audio::StopCategory(category)`, ... (the facade at
// the end of this file works on the current runtime's AudioSystem).
//
// Sound goes to a pluggable AudioBackend. Headless runs and tests keep the default
// RecordingBackend (AudioRecording.h), which remembers what started and what is playing;
// the desktop app puts the OpenAL backend in its place with SetBackend.
#include "host/AudioSoundSet.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Runtime;
class Scene;
class AudioSource;
class RecordingBackend;

using VoiceId = uint32_t;  // 0: no voice

// What a backend is asked to start.
struct VoiceRequest {
    const SoundItem* item = nullptr;
    std::string_view asked;  // the name the game used (an alias stays the alias)
    float volume = 1.0f;     // the volume the game asked for
    float gain = 1.0f;       // what should reach the speaker: item volume × volume (0 while muted)
    float pitch = 1.0f;
    bool loop = false;
    bool music = false;
    bool source = false;  // started by an AudioSource
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a voice; 0 when none could start (the item is then simply not heard).
    virtual VoiceId Start(const VoiceRequest& request) = 0;
    // Stops a voice, ramping its gain down to 0 over `fadeOut` seconds (0: at once).
    virtual void Stop(VoiceId voice, float fadeOut) = 0;
    virtual void SetGain(VoiceId voice, float gain) = 0;
    virtual void SetPitch(VoiceId voice, float pitch) = 0;
    // True while the voice still sounds: a one-shot that has not reached its end, a loop,
    // or a voice that is fading out.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // Once per frame: advances fades and the play positions, frees finished voices.
    virtual void Update(float dt) = 0;
};

class AudioSystem {
public:
    // Stopping the music fades it over this long.
    static constexpr float kMusicFade = 0.3f;
    // Looping effects of a scene fade out over this long when another scene is loaded.
    static constexpr float kSceneChangeFade = 0.3f;

    explicit AudioSystem(Runtime& runtime);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Once per frame after the after-frame callbacks: sends the audio sources' volume and
    // pitch to the backend, advances the backend, forgets voices that have ended.
    void Update(float dt);

    // Plays an item once (or looping, when the item loops) at `volume` × the item's own
    // volume. While the effects are muted a one-shot is not started at all and a looping
    // effect starts silent (it is heard once unmuted). Unknown names: one log line per
    // name, nothing else. True when a voice started.
    bool Play(std::string_view name, float volume = 1.0f);
    // Stops every voice of the item that Play or PlayMusic started.
    void Stop(std::string_view name, float fadeOut = 0.0f);
    // Stops every voice that Play or PlayMusic started for an item of the category.
    void StopCategory(std::string_view category, float fadeOut = 0.0f);
    // Starts a music item looping in place of the current music; the same item already
    // playing goes on undisturbed. A music that replaces one still sounding crossfades
    // with it: the old fades out and the new fades in over kMusicFade. Music is never
    // muted with the effects.
    bool PlayMusic(std::string_view name);
    void StopMusic(float fadeOut = kMusicFade);
    const std::string& currentMusic() const { return musicItem_; }  // empty: none

    // Mutes every effect the toolkit plays (not the music, not the audio sources, whose
    // owners set their own volume): effects sounding go silent, one-shots asked for while
    // muted are dropped.
    void MuteAllSfx();
    void UnmuteAllSfx();
    bool IsMuted() const { return muted_; }

    // True while a voice of the item sounds (started by Play, PlayMusic or a source).
    bool IsPlaying(std::string_view name) const;
    // The category of an item, empty for an unknown name.
    std::string CategoryOf(std::string_view name) const;

    const SoundSet& soundSet() const { return *set_; }
    std::shared_ptr<const SoundSet> soundSetPtr() const { return set_; }
    // Replaces the sound set (tests); everything sounding is stopped first.
    void SetSoundSet(std::shared_ptr<const SoundSet> set);
    // Replaces the backend. Looping voices (music, loops, looping sources) go on on the
    // new backend; one-shots are dropped. A null backend puts a RecordingBackend back.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }
    // The backend as a RecordingBackend, or null when another backend is in use.
    RecordingBackend* recording() const;

    // Number of voices sounding (all kinds).
    size_t VoiceCount() const { return voices_.size(); }

private:
    friend class AudioSource;
    struct Voice {
        VoiceId id = 0;
        int item = -1;
        float volume = 1.0f;  // as asked
        bool music = false;
        bool loop = false;
        bool stopping = false;
        bool sceneLoop = false;  // a looping effect that ends with its scene
        float fadeIn = 0.0f;     // seconds of fade-in done, while fadeInTotal > 0
        float fadeInTotal = 0.0f;
        AudioSource* source = nullptr;
    };

    const SoundItem* Resolve(std::string_view name);  // logs an unknown name once
    VoiceId StartVoice(const SoundItem& item, std::string_view asked, float volume, float pitch, bool loop,
                       bool music, AudioSource* source);
    float EffectGain(const SoundItem& item, float volume, bool music) const;
    void StopVoice(Voice& v, float fadeOut);
    void CheckScene();
    void StopAll();

    // AudioSource hooks
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void PlaySource(AudioSource& source);
    void StopSource(AudioSource& source);
    bool SourcePlaying(const AudioSource& source) const;
    float SourceGain(const AudioSource& source, const SoundItem& item) const;

    Runtime& runtime_;
    std::shared_ptr<const SoundSet> set_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Voice> voices_;
    std::vector<AudioSource*> sources_;
    std::set<std::string, std::less<>> warned_;
    std::string musicItem_;
    VoiceId music_ = 0;
    bool muted_ = false;
    const Scene* scene_ = nullptr;
};

// The toolkit as the game calls it, on the current runtime.
struct Audio {
    static bool Play(std::string_view name, float volume = 1.0f);
    static void Stop(std::string_view name, float fadeOut = 0.0f);
    static void StopCategory(std::string_view category, float fadeOut = 0.0f);
    static bool PlayMusic(std::string_view name);
    static void StopMusic();
    static void MuteAllSfx();
    static void UnmuteAllSfx();
    static bool IsMuted();
    static bool IsPlaying(std::string_view name);
};

}  // namespace host
