/*
 * Turns requests for sounds by name, for music and for per-object sources into voices of a
 * replaceable backend, and keeps the list of live voices that muting, stopping and scene changes
 * act on. The static calls at the end and the source components both go through the current
 * runtime's audio system, which looks the name up in the sound set, works out a gain and starts
 * the voice. Its update has to run each frame: it carries source volume and pitch changes to the
 * backend, advances music fade-ins and drops finished voices. An id of 0 means no voice
 * throughout.
 */
#include "host/Audio.h"

#include "host/AudioRecording.h"
#include "host/AudioSource.h"
#include "host/Log.h"
#include "host/Runtime.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr float kMaxPitch = 3.0f;

// Non-finite volumes become silence, because std::clamp would let a NaN through; 1.7 becomes 1 and
// -0.5 becomes 0.
float ClampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
// A NaN or infinite pitch falls back to 1, while a finite 5 is cut to 3.
float ClampPitch(float p) { return std::isfinite(p) ? std::clamp(p, 0.0f, kMaxPitch) : 1.0f; }
float ClampFade(float f) { return std::isfinite(f) && f > 0.0f ? f : 0.0f; }

}  // namespace

// ---------------------------------------------------------------- AudioSystem

AudioSystem::AudioSystem(Runtime& runtime) : runtime_(runtime), set_(SoundSet::Default()) {
    // The lambda reads the frame count at each call through a reference, so the runtime must
    // outlive this backend.
    backend_ = std::make_unique<RecordingBackend>([&runtime] { return runtime.frameCount(); });
}

// Sources can outlive the system, so each is detached first; its destructor then finds no system_
// and does not call into a dead object.
AudioSystem::~AudioSystem() {
    for (AudioSource* s : sources_) {
        s->system_ = nullptr;
        s->voice_ = 0;
    }
    sources_.clear();
    StopAll();
}

RecordingBackend* AudioSystem::recording() const { return dynamic_cast<RecordingBackend*>(backend_.get()); }

// Warns once per missing name, so a sound asked for every frame does not flood the log.
const SoundItem* AudioSystem::Resolve(std::string_view name) {
    if (const SoundItem* item = set_->Find(name)) return item;
    if (warned_.find(name) == warned_.end()) {
        warned_.emplace(name);
        Log::Warning("Audio: no audio item named \"" + std::string(name) + "\"");
    }
    return nullptr;
}

// The mute covers effects only. An item volume of 0.8 and a request of 0.5 give 0.4, or 0 for a
// muted effect.
float AudioSystem::EffectGain(const SoundItem& item, float volume, bool music) const {
    if (muted_ && !music) return 0.0f;
    return item.volume * volume;
}

VoiceId AudioSystem::StartVoice(const SoundItem& item, std::string_view asked, float volume, float pitch, bool loop,
                                bool music, AudioSource* source) {
    VoiceRequest r;
    r.item = &item;
    r.asked = asked;
    r.volume = volume;
    // A source's gain comes from its own mute flag and volume; the effects mute does not enter
    // into it.
    r.gain = source ? SourceGain(*source, item) : EffectGain(item, volume, music);
    r.pitch = pitch;
    r.loop = loop;
    r.music = music;
    r.source = source != nullptr;
    const VoiceId id = backend_->Start(r);
    if (id == 0) return 0;
    Voice v;
    v.id = id;
    // Kept as an index into the current set, which is why SetSoundSet empties the voice list
    // before it swaps sets.
    v.item = set_->IndexOf(item.name);
    v.volume = volume;
    v.music = music;
    v.loop = loop;
    // Source voices are left out because their source stops them when it is disabled or destroyed,
    // and music because PlayMusic replaces it.
    v.sceneLoop = loop && !music && !source;
    v.source = source;
    voices_.push_back(v);
    return id;
}

void AudioSystem::StopVoice(Voice& v, float fadeOut) {
    // A voice already fading keeps its first fade, even if a later call here asks for an immediate
    // stop.
    if (v.stopping) return;
    v.stopping = true;
    backend_->Stop(v.id, fadeOut);
}

void AudioSystem::StopAll() {
    for (Voice& v : voices_) backend_->Stop(v.id, 0.0f);
    for (Voice& v : voices_)
        if (v.source) v.source->voice_ = 0;
    voices_.clear();
    music_ = 0;
    musicItem_.clear();
}

// A looping effect belongs to the scene it was started in: the rain of a run must not go on
// in the menu. One-shots play out; the music changes when the next scene asks for its own.
void AudioSystem::CheckScene() {
    const Scene* now = &runtime_.activeScene();
    if (scene_ == now) return;
    // The first call has no earlier scene to leave and only records the current one.
    if (scene_)
        for (Voice& v : voices_)
            if (v.sceneLoop) StopVoice(v, kSceneChangeFade);
    scene_ = now;
}

bool AudioSystem::Play(std::string_view name, float volume) {
    CheckScene();
    const SoundItem* item = Resolve(name);
    if (!item) return false;
    if (muted_ && !item->loop) return false;  // a muted one-shot is never heard: it is not started
    // A muted loop does start, at gain 0, so that UnmuteAllSfx can make it audible later.
    return StartVoice(*item, name, ClampVolume(volume), 1.0f, item->loop, false, nullptr) != 0;
}

void AudioSystem::Stop(std::string_view name, float fadeOut) {
    const SoundItem* item = Resolve(name);
    if (!item) return;
    const int index = set_->IndexOf(item->name);
    for (Voice& v : voices_)
        if (v.item == index && !v.source) {
            // Without forgetting the music here, PlayMusic for the same track could take the voice
            // being faded out for music still playing and start nothing.
            if (v.id == music_) {
                music_ = 0;
                musicItem_.clear();
            }
            StopVoice(v, ClampFade(fadeOut));
        }
}

void AudioSystem::StopCategory(std::string_view category, float fadeOut) {
    if (!set_->HasCategory(category)) {
        // The prefix keeps a category's warning apart from that of an item with the same name.
        const std::string key = "category:" + std::string(category);
        if (warned_.insert(key).second)
            Log::Warning("Audio: no audio category named \"" + std::string(category) + "\"");
        return;
    }
    for (Voice& v : voices_)
        if (!v.source && v.item >= 0 && set_->item(v.item).category == category) {
            if (v.id == music_) {
                music_ = 0;
                musicItem_.clear();
            }
            StopVoice(v, ClampFade(fadeOut));
        }
}

bool AudioSystem::PlayMusic(std::string_view name) {
    CheckScene();
    const SoundItem* item = Resolve(name);
    if (!item) return false;
    if (music_ && musicItem_ == item->name && backend_->IsPlaying(music_)) return true;
    // Read before StopMusic, which clears music_. Only a change from music still playing fades in;
    // after silence the track starts at full gain.
    const bool crossfade = music_ != 0 && backend_->IsPlaying(music_);
    StopMusic(kMusicFade);
    music_ = StartVoice(*item, name, 1.0f, 1.0f, true, true, nullptr);
    if (music_) musicItem_ = item->name;
    if (music_ && crossfade)
        for (Voice& v : voices_)
            if (v.id == music_) {
                v.fadeInTotal = kMusicFade;
                backend_->SetGain(v.id, 0.0f);
            }
    return music_ != 0;
}

void AudioSystem::StopMusic(float fadeOut) {
    if (music_)
        for (Voice& v : voices_)
            if (v.id == music_) StopVoice(v, ClampFade(fadeOut));
    music_ = 0;
    musicItem_.clear();
}

void AudioSystem::MuteAllSfx() {
    muted_ = true;
    // Voices are silenced rather than stopped, so loops keep running; sources are passed over and
    // follow their own mute flag.
    for (Voice& v : voices_)
        if (!v.music && !v.source) backend_->SetGain(v.id, 0.0f);
}

void AudioSystem::UnmuteAllSfx() {
    muted_ = false;
    // The gain is worked out again from the volume stored with the voice, since muting overwrote
    // only the backend's value.
    for (Voice& v : voices_)
        if (!v.music && !v.source && v.item >= 0) backend_->SetGain(v.id, EffectGain(set_->item(v.item), v.volume, false));
}

// Voices of sources and voices still fading out count too; an unknown name gives false without a
// warning.
bool AudioSystem::IsPlaying(std::string_view name) const {
    const int index = set_->IndexOf(name);
    if (index < 0) return false;
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.item == index && backend_->IsPlaying(v.id); });
}

std::string AudioSystem::CategoryOf(std::string_view name) const {
    const SoundItem* item = set_->Find(name);
    return item ? item->category : std::string{};
}

void AudioSystem::SetSoundSet(std::shared_ptr<const SoundSet> set) {
    StopAll();
    // A null set becomes an empty one, so lookups can use set_ without a check.
    set_ = set ? std::move(set) : std::make_shared<const SoundSet>();
    warned_.clear();
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<RecordingBackend>([this] { return runtime_.frameCount(); });
    std::vector<Voice> old;
    // The old voices are moved out first because StartVoice appends the restarted ones to voices_.
    old.swap(voices_);
    for (Voice& v : old) backend_->Stop(v.id, 0.0f);
    backend_ = std::move(backend);
    const VoiceId oldMusic = music_;
    music_ = 0;
    for (Voice& v : old) {
        if (v.source && v.source->voice_ == v.id) v.source->voice_ = 0;
        // Only loops that were not being stopped move to the new backend; one-shots and fading
        // voices end here.
        if (v.stopping || !v.loop || v.item < 0) continue;
        const SoundItem& item = set_->item(v.item);
        const float pitch = v.source ? ClampPitch(v.source->pitch) : 1.0f;
        const VoiceId id = StartVoice(item, item.name, v.volume, pitch, true, v.music, v.source);
        if (v.source) {
            v.source->voice_ = id;
            // Resetting the last sent gain makes the next Update send it to the new backend.
            v.source->sentGain_ = -1.0f;
        }
        if (v.id == oldMusic) music_ = id;
    }
    if (!music_) musicItem_.clear();
}

void AudioSystem::Update(float dt) {
    CheckScene();
    for (AudioSource* s : sources_) {
        if (!s->voice_) continue;
        const Voice* v = nullptr;
        for (const Voice& x : voices_)
            if (x.id == s->voice_) v = &x;
        if (!v || v->item < 0) continue;
        const float gain = SourceGain(*s, set_->item(v->item));
        // Volume, pitch and mute are plain fields, so changes are noticed by comparing here and
        // sent only when the value differs.
        if (gain != s->sentGain_) {
            backend_->SetGain(s->voice_, gain);
            s->sentGain_ = gain;
        }
        const float pitch = ClampPitch(s->pitch);
        if (pitch != s->sentPitch_) {
            backend_->SetPitch(s->voice_, pitch);
            s->sentPitch_ = pitch;
        }
    }
    for (Voice& v : voices_) {
        if (v.fadeInTotal <= 0.0f || v.stopping || v.item < 0) continue;
        v.fadeIn += dt;
        // Halfway through the fade k is 0.5, so music with an item volume of 0.8 is sent at 0.4; k
        // stops at 1 however long the frame.
        const float k = std::min(v.fadeIn / v.fadeInTotal, 1.0f);
        backend_->SetGain(v.id, EffectGain(set_->item(v.item), v.volume, v.music) * k);
        if (k >= 1.0f) v.fadeInTotal = 0.0f;
    }
    backend_->Update(dt);
    std::erase_if(voices_, [this](const Voice& v) {
        if (backend_->IsPlaying(v.id)) return false;
        // The id is compared because the source may already hold a newer voice, which must not be
        // cleared.
        if (v.source && v.source->voice_ == v.id) v.source->voice_ = 0;
        if (v.id == music_) {
            music_ = 0;
            musicItem_.clear();
        }
        return true;
    });
}

// ---------------------------------------------------------------- audio sources

float AudioSystem::SourceGain(const AudioSource& s, const SoundItem& item) const {
    return s.mute ? 0.0f : item.volume * ClampVolume(s.volume);
}

void AudioSystem::Register(AudioSource* s) {
    if (s->system_ == this) return;
    sources_.push_back(s);
    s->system_ = this;
}

// Clearing system_ makes repeated calls harmless: disabling, destroying and the destructor can
// each reach this for one source.
void AudioSystem::Unregister(AudioSource* s) {
    StopSource(*s);
    std::erase(sources_, s);
    s->system_ = nullptr;
}

void AudioSystem::PlaySource(AudioSource& s) {
    // Stopping first gives a source at most one voice, so playing again restarts it, and playing
    // an empty clip just silences it.
    StopSource(s);
    if (s.clip.empty()) return;
    const SoundItem* item = Resolve(s.clip);
    if (!item) return;
    const float pitch = ClampPitch(s.pitch);
    s.voice_ = StartVoice(*item, s.clip, ClampVolume(s.volume), pitch, s.loop, false, &s);
    s.sentGain_ = SourceGain(s, *item);
    s.sentPitch_ = pitch;
}

void AudioSystem::StopSource(AudioSource& s) {
    if (!s.voice_) return;
    backend_->Stop(s.voice_, 0.0f);
    // Removed at once rather than left to Update, as the cut has no fade to wait for.
    std::erase_if(voices_, [&](const Voice& v) { return v.id == s.voice_; });
    s.voice_ = 0;
}

bool AudioSystem::SourcePlaying(const AudioSource& s) const { return s.voice_ && backend_->IsPlaying(s.voice_); }

// Only settings are copied. Sharing the registration or voice id would let the copy stop the
// original's sound.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour<AudioSource>(other),
      clip(other.clip),
      loop(other.loop),
      volume(other.volume),
      pitch(other.pitch),
      playOnAwake(other.playOnAwake),
      mute(other.mute) {}

AudioSource::~AudioSource() {
    if (system_) system_->Unregister(this);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) return;
    AudioSystem& audio = Runtime::Current().audio();
    // Register ignores a source it already holds, so this also covers a Play that comes before
    // OnEnable.
    audio.Register(this);
    audio.PlaySource(*this);
}

void AudioSource::Stop() {
    if (system_) system_->StopSource(*this);
}

bool AudioSource::isPlaying() const { return system_ && system_->SourcePlaying(*this); }

void AudioSource::OnEnable() {
    Runtime::Current().audio().Register(this);
    // The isPlaying test keeps a sound started earlier from being cut and begun again.
    if (playOnAwake && !clip.empty() && !isPlaying()) Play();
}

void AudioSource::OnDisable() {
    if (system_) system_->Unregister(this);
}

void AudioSource::OnDestroy() {
    if (system_) system_->Unregister(this);
}

// ---------------------------------------------------------------- facade

bool Audio::Play(std::string_view name, float volume) { return Runtime::Current().audio().Play(name, volume); }
void Audio::Stop(std::string_view name, float fadeOut) { Runtime::Current().audio().Stop(name, fadeOut); }
void Audio::StopCategory(std::string_view category, float fadeOut) {
    Runtime::Current().audio().StopCategory(category, fadeOut);
}
bool Audio::PlayMusic(std::string_view name) { return Runtime::Current().audio().PlayMusic(name); }
void Audio::StopMusic() { Runtime::Current().audio().StopMusic(); }
void Audio::MuteAllSfx() { Runtime::Current().audio().MuteAllSfx(); }
void Audio::UnmuteAllSfx() { Runtime::Current().audio().UnmuteAllSfx(); }
bool Audio::IsMuted() { return Runtime::Current().audio().IsMuted(); }
bool Audio::IsPlaying(std::string_view name) { return Runtime::Current().audio().IsPlaying(name); }

}  // namespace host
