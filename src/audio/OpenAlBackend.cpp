/*
 * Plays synthesized sounds on a fixed pool of OpenAL sources, with a silent recording backend as
 * the fallback when no device, context or source can be had. Opening makes the context current,
 * builds the pool and fills one buffer per item name. Starting a voice ties a buffer to a slot and
 * gives out an id; later calls look the slot up by that id and do nothing once the voice has been
 * released. Update has to be called regularly, since it moves the fades on and returns finished
 * sources to the pool.
 */
#include "audio/OpenAlBackend.h"

#include "audio/Synth.h"
#include "host/AudioRecording.h"
#include "host/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace audio {

namespace {

constexpr int kMaxSources = 32;
// OpenAL wants a pitch above 0; a source held at pitch 0 is kept silent instead.
constexpr float kMinPitch = 0.01f;

class OpenAlBackend : public host::AudioBackend {
public:
    // Takes over the device and the context, which must already be current because alGenSources
    // works on the current one. A device may give fewer sources than asked for; the pool is then
    // as large as what it gave.
    OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        for (int i = 0; i < kMaxSources; ++i) {
            ALuint s = 0;
            alGenSources(1, &s);
            if (alGetError() != AL_NO_ERROR) break;
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);  // no 3D placement: every voice at the listener
            alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
            alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
            slots_.push_back({s});
        }
    }

    // The order matters: OpenAL refuses to delete a buffer that a source still holds, and the
    // context must be let go before it is destroyed and the device closed.
    ~OpenAlBackend() override {
        for (Slot& s : slots_) {
            alSourceStop(s.source);
            alSourcei(s.source, AL_BUFFER, 0);
            alDeleteSources(1, &s.source);
        }
        for (auto& [name, buffer] : buffers_) alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    // Makes the buffer of every item of the set; returns the milliseconds it took.
    double Prepare(const host::SoundSet& set) {
        const auto t0 = std::chrono::steady_clock::now();
        sampleRate_ = set.sampleRate();
        const std::vector<Pcm> all = SynthesizeAll(set);
        for (size_t i = 0; i < all.size(); ++i) Upload(set.items()[i].name, all[i]);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }

    size_t sourceCount() const { return slots_.size(); }

    host::VoiceId Start(const host::VoiceRequest& r) override {
        if (!r.item) return 0;
        // Looked up before a slot is taken, so an item without sound does not cut off another
        // voice.
        const ALuint buffer = Buffer(*r.item, sampleRate_);
        if (!buffer) return 0;
        Slot* slot = FreeSlot();
        if (!slot) return 0;
        slot->id = next_++;
        // 0 marks a free slot, so the counter skips it when it wraps.
        if (next_ == 0) next_ = 1;
        slot->loop = r.loop;
        slot->music = r.music;
        slot->gain = Safe(r.gain);
        slot->pitch = Safe(r.pitch);
        slot->fading = false;
        slot->started = ++startCounter_;
        alSourceStop(slot->source);
        alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(slot->source, AL_LOOPING, r.loop ? AL_TRUE : AL_FALSE);
        // Set before playing, or the first samples would sound with the last voice's gain and
        // pitch.
        Apply(*slot);
        alSourcePlay(slot->source);
        if (alGetError() != AL_NO_ERROR) {
            slot->id = 0;
            return 0;
        }
        return slot->id;
    }

    void Stop(host::VoiceId voice, float fadeOut) override {
        Slot* s = Find(voice);
        if (!s) return;
        // Written this way round so that NaN, like 0, stops the voice at once.
        if (!(fadeOut > 0.0f)) {
            Release(*s);
            return;
        }
        // A fade that ends sooner is kept: with 0.2 s left, a call asking for 0.5 s changes
        // nothing.
        if (s->fading && s->fadeLeft <= fadeOut) return;
        s->fading = true;
        s->fadeLeft = s->fadeTotal = fadeOut;
    }

    void SetGain(host::VoiceId voice, float gain) override {
        if (Slot* s = Find(voice)) {
            s->gain = Safe(gain);
            Apply(*s);
        }
    }

    void SetPitch(host::VoiceId voice, float pitch) override {
        if (Slot* s = Find(voice)) {
            s->pitch = Safe(pitch);
            Apply(*s);
        }
    }

    bool IsPlaying(host::VoiceId voice) const override {
        const Slot* s = Find(voice);
        if (!s) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(s->source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED || state == AL_INITIAL;
    }

    void Update(float dt) override {
        for (Slot& s : slots_) {
            if (!s.id) continue;
            if (s.fading) {
                // A negative or NaN step counts as 0, so a fade cannot run backwards.
                s.fadeLeft -= std::max(0.0f, dt);
                if (s.fadeLeft <= 0.0f) {
                    Release(s);
                    continue;
                }
                Apply(s);
            }
            ALint state = AL_STOPPED;
            alGetSourcei(s.source, AL_SOURCE_STATE, &state);
            // A one-shot that has played to its end gives its slot back here; a looping source
            // does not stop by itself.
            if (state == AL_STOPPED) Release(s);
        }
    }

private:
    // One source and the voice on it. `id` alone tells whether it is in use; the other values of a
    // free slot are left over from its last voice.
    struct Slot {
        ALuint source = 0;
        host::VoiceId id = 0;  // 0: free
        float gain = 1.0f, pitch = 1.0f;
        bool loop = false, music = false, fading = false;
        float fadeLeft = 0.0f, fadeTotal = 0.0f;
        unsigned long long started = 0;
    };

    // NaN and infinity become 0, which Apply turns into silence.
    static float Safe(float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; }

    // The buffer of an item, made now if it was not made with the set (a set replaced later).
    ALuint Buffer(const host::SoundItem& item, int sampleRate) {
        if (auto it = buffers_.find(item.name); it != buffers_.end()) return it->second;
        return Upload(item.name, Synthesize(item, sampleRate));
    }

    // Returns 0 for an item without samples or when OpenAL fails. alBufferData copies the samples,
    // so the caller may drop them afterwards.
    ALuint Upload(const std::string& name, const Pcm& pcm) {
        ALuint buffer = 0;
        if (!pcm.samples.empty()) {
            alGenBuffers(1, &buffer);
            alBufferData(buffer, AL_FORMAT_MONO16, pcm.samples.data(),
                         static_cast<ALsizei>(pcm.samples.size() * sizeof(int16_t)), pcm.sampleRate);
            if (alGetError() != AL_NO_ERROR) {
                alDeleteBuffers(1, &buffer);
                buffer = 0;
            }
        }
        // When a name comes twice, the later sound replaces the earlier one, whose buffer is freed
        // here.
        if (auto it = buffers_.find(name); it != buffers_.end() && it->second) alDeleteBuffers(1, &it->second);
        buffers_[name] = buffer;  // a failed item stays silent; it is not tried again
        return buffer;
    }

    Slot* Find(host::VoiceId voice) {
        // Without this, 0 would match the first free slot.
        if (!voice) return nullptr;
        for (Slot& s : slots_)
            if (s.id == voice) return &s;
        return nullptr;
    }
    const Slot* Find(host::VoiceId voice) const { return const_cast<OpenAlBackend*>(this)->Find(voice); }

    // A free source, else the oldest one-shot effect is cut off for the new voice.
    Slot* FreeSlot() {
        for (Slot& s : slots_)
            if (!s.id) return &s;
        // Loops and music are not cut. When they hold the whole pool this stays null and Start
        // gives 0.
        Slot* oldest = nullptr;
        for (Slot& s : slots_)
            if (!s.loop && !s.music && (!oldest || s.started < oldest->started)) oldest = &s;
        if (oldest) Release(*oldest);
        return oldest;
    }

    void Apply(const Slot& s) {
        // With 0.1 s left of a 0.4 s fade the voice plays at a quarter of its gain.
        const float fade = s.fading && s.fadeTotal > 0.0f ? std::max(0.0f, s.fadeLeft / s.fadeTotal) : 1.0f;
        const bool held = s.pitch < kMinPitch;
        alSourcef(s.source, AL_GAIN, held ? 0.0f : s.gain * fade);
        // The upper limit holds too: a pitch of 6 plays at 4.
        alSourcef(s.source, AL_PITCH, std::clamp(s.pitch, kMinPitch, 4.0f));
    }

    // Clearing the id makes later calls for the old voice do nothing; the buffer stays attached
    // until Start sets another.
    void Release(Slot& s) {
        alSourceStop(s.source);
        s.id = 0;
        s.fading = false;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::vector<Slot> slots_;
    std::unordered_map<std::string, ALuint> buffers_;
    host::VoiceId next_ = 1;
    int sampleRate_ = 44100;
    unsigned long long startCounter_ = 0;
};

// Without a sound card ALSA, which OpenAL tries, prints a page of complaints to stderr;
// the game says it once in its own words instead. ALSA is loaded only for this (OpenAL
// loads the same library when it tries it).
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
// Done once for the process, as the opening may run on a worker thread and more than once.
void QuietAlsa() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaError);
        // kept loaded: the handler must stay in place while OpenAL uses the library
    });
}

OpenAlResult Silent(const std::string& why) {
    OpenAlResult r;
    r.backend = std::make_unique<host::RecordingBackend>();
    r.message = "Audio: " + why + "; the game runs silent";
    return r;
}

}  // namespace

OpenAlResult OpenOpenAl(const host::SoundSet& set, const char* deviceName) {
    QuietAlsa();
    ALCdevice* device = alcOpenDevice(deviceName);
    if (!device)
        return Silent(deviceName ? "the sound device \"" + std::string(deviceName) + "\" could not be opened"
                                 : std::string("no sound device could be opened"));
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return Silent("the sound device gave no audio context");
    }
    // Clears an old error, which the constructor would otherwise read as a failure of its first
    // source.
    alGetError();
    // From here the backend owns device and context, so the reset below closes both.
    auto backend = std::make_unique<OpenAlBackend>(device, context);
    if (backend->sourceCount() == 0) {
        backend.reset();
        return Silent("the sound device gave no voices");
    }
    const double ms = backend->Prepare(set);
    const char* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    char line[256];
    std::snprintf(line, sizeof line, "Audio: OpenAL on \"%s\", %zu voices, %zu sounds made in %.0f ms",
                  name ? name : "?", backend->sourceCount(), set.items().size(), ms);
    OpenAlResult r;
    r.backend = std::move(backend);
    r.opened = true;
    r.message = line;
    return r;
}

std::unique_ptr<host::AudioBackend> CreateOpenAlBackend(const host::SoundSet& set, const char* deviceName,
                                                        bool* opened) {
    OpenAlResult r = OpenOpenAl(set, deviceName);
    if (r.opened) host::Log::Info(r.message);
    else host::Log::Warning(r.message);
    if (opened) *opened = r.opened;
    return std::move(r.backend);
}

}  // namespace audio
