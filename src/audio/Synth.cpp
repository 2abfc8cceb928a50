/*
 * Renders sound recipes, written as JSON layers, into 16-bit mono samples and can write those as a
 * WAV file. A layer is parsed into its timbre (Layer) and its timed events (Pattern); the events
 * are added to one float mix, which is scaled to a target peak and rounded at the end. Parsing
 * replaces bad values and holds numbers in range, and the renderer relies on that. Random numbers
 * are seeded from the item's name, the layer's and the event's index, so an item sounds the same
 * each time it is made. Items share no changing state, which lets several threads render them at
 * once.
 */
#include "audio/Synth.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace audio {

namespace {

using nlohmann::json;

constexpr double kTwoPi = 6.283185307179586;
constexpr int kMaxLayers = 64;
constexpr int kMaxEvents = 4096;  // per pass of a layer
constexpr int kMaxRepeat = 1024;
constexpr int kMaxCopies = 16;    // chord notes × stack copies of one event
constexpr int kMaxFormants = 6;
constexpr float kDefaultPeak = 0.9f;
// At 44100 Hz a block lasts about 0.36 ms, so the steps between updates are too short to hear as
// steps in most sounds.
constexpr int kBlock = 16;          // samples between updates of glides, vibrato and filters
// Must stay a multiple of kBlock, because the warm-up renders whole blocks: 2048 is 128 of them.
constexpr int kLoopPreroll = 2048;  // filter warm-up of a layer that fills a whole loop
constexpr size_t kMaxWorkers = 4;  // threads that share the items of SynthesizeAll

// ---------------------------------------------------------------- small tools

struct SineTable {
    // A power of two, so that masking with kSize - 1 wraps an index. The extra entry at the end
    // closes the cycle, so interpolation from the last step does not read past the table.
    static constexpr int kSize = 4096;
    std::array<float, kSize + 1> v{};
    SineTable() {
        for (int i = 0; i <= kSize; ++i) v[static_cast<size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kSize));
    }
    // phase in [0, 1)
    float operator()(float phase) const {
        const float x = phase * kSize;
        int i = static_cast<int>(x);
        const float f = x - static_cast<float>(i);
        // A phase that was rounded up to exactly 1 gives index 4096, which becomes 0 here. The
        // fraction is taken before, from the unmasked index.
        i &= kSize - 1;
        return v[static_cast<size_t>(i)] + (v[static_cast<size_t>(i) + 1] - v[static_cast<size_t>(i)]) * f;
    }
};
const SineTable& Sine() {
    // A local static is built once even when several workers arrive together; afterwards it is
    // only read.
    static const SineTable table;
    return table;
}

// Phase wrap into [0, 1) without a library call (floor is one on baseline x86-64).
float Wrap01(float p) {
    // The cast cuts towards zero, so a negative phase keeps a negative rest: -2.25 becomes -0.25
    // and then 0.75.
    p -= static_cast<float>(static_cast<long long>(p));
    return p < 0.0f ? p + 1.0f : p;
}
// A phase just advanced by less than one cycle.
float Step(float p, float dt) {
    p += dt;
    return p >= 1.0f ? p - 1.0f : p;
}

// Band-limiting correction at a waveform's jump (polyBLEP).
float Blep(float t, float dt) {
    // `t` is the phase counted from the jump and `dt` the phase step per sample; the result is 0
    // except within one step of the jump. With dt 0.01, t 0.005 gives -0.25 and t 0.995 gives
    // 0.25, which rounds off the two sides of the edge.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Xorshift generator. A state of 0 would stay 0 for ever, so a zero seed is replaced.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // The top 24 bits fit a float exactly; the result runs from -1 to just below 1.
    float Bipolar() { return static_cast<float>(Next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }
};

// FNV-1a with the salt mixed into the start value, so two layers of one item get different seeds.
uint32_t Hash(std::string_view text, uint32_t salt) {
    uint32_t h = 2166136261u ^ salt;
    for (char c : text) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// Topology-preserving state-variable filter: stable at every cutoff and for sweeps.
struct Svf {
    // `ic1` and `ic2` are the filter's memory, the rest are coefficients. Set leaves the memory
    // alone, so the cutoff can move in the middle of a sound without a click.
    float k = 1.0f, a1 = 0, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0;
    void Set(float cutoff, float q, float rate) {
        // The tangent below grows without bound towards half the sample rate, so the cutoff stops
        // short of it: at 8000 Hz it is held at 3600.
        cutoff = std::clamp(cutoff, 10.0f, 0.45f * rate);
        const float g = static_cast<float>(std::tan(kTwoPi * 0.5 * cutoff / rate));
        k = 1.0f / std::max(q, 0.05f);
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // returns low, band (unit peak), high
    void Tick(float v0, float& lp, float& bp, float& hp) {
        const float v3 = v0 - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        lp = v2;
        // Scaling by k, the inverse of q, keeps the peak at 1 for a narrow band as well as for a
        // wide one.
        bp = k * v1;
        hp = v0 - k * v1 - v2;
    }
};

// ---------------------------------------------------------------- recipe

enum class Wave { Sine, Triangle, Saw, Square, Pulse, Noise };
enum class FilterType { None, Low, High, Band };

// A JSON number as a float; values beyond a float's range are held at ±1e30.
float Flt(const json& v) {
    // Clamped while still a double, because converting a value outside a float's range is
    // undefined.
    const double d = v.get<double>();
    return std::isfinite(d) ? static_cast<float>(std::clamp(d, -1e30, 1e30)) : 0.0f;
}

// A missing key, a value of another type and an `o` that is not an object all give the fallback,
// so a faulty recipe does not throw here.
float Num(const json& o, const char* key, float fallback) {
    if (!o.is_object()) return fallback;
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return fallback;
    return Flt(*it);
}

std::string Str(const json& o, const char* key, const char* fallback) {
    if (!o.is_object()) return fallback;
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

// The value passes through a float, which is exact for whole numbers up to 2^24; limits must stay
// below that. Fractions are cut: 2.9 gives 2.
int Int(const json& o, const char* key, int fallback, int lo, int hi) {
    return static_cast<int>(std::clamp(Num(o, key, static_cast<float>(fallback)), static_cast<float>(lo), static_cast<float>(hi)));
}

// Zero and negative values give the fallback and are not raised to some minimum; values above
// `max` are held at it.
float Positive(const json& o, const char* key, float fallback, float max) {
    const float v = Num(o, key, fallback);
    return v > 0.0f ? std::min(v, max) : fallback;
}

// What the events of a layer have in common: waveform, envelope, pitch movement and filters. Times
// are in seconds; `decay` is the time in which the level falls to about 37 %, and 0 means no
// decay.
struct Layer {
    Wave wave = Wave::Sine;
    float gain = 1.0f;
    float attack = 0.005f, decay = 0.0f, release = 0.01f;
    // Semitones added to the note, one oscillator for each entry; `detune` is the distance between
    // neighbouring copies in cents.
    std::vector<float> stack{0.0f};
    float detune = 0.0f;
    float glide = 1.0f;  // frequency ratio reached at the end of each event
    // Rates are in Hz. The vibrato's depth is in semitones, the tremolo's is a share of the level
    // from 0 to 1.
    float vibRate = 0, vibDepth = 0, tremRate = 0, tremDepth = 0;
    FilterType filter = FilterType::None;
    float cutoff = 1000, cutoffEnd = 1000, q = 0.707f;
    std::vector<std::pair<float, float>> formants;
    float formantQ = 6.0f;
    float duty = 0.5f;
    float jitter = 0.0f;
    uint32_t seed = 0;
};

struct Event {
    double start = 0;  // seconds
    double dur = 0;
    std::vector<float> freqs;
};

Layer ParseLayer(const json& j, uint32_t seed) {
    Layer l;
    const std::string wave = Str(j, "wave", "sine");
    if (wave == "triangle") l.wave = Wave::Triangle;
    else if (wave == "saw") l.wave = Wave::Saw;
    else if (wave == "square") l.wave = Wave::Square;
    else if (wave == "pulse") l.wave = Wave::Pulse;
    else if (wave == "noise") l.wave = Wave::Noise;
    l.gain = std::clamp(Num(j, "gain", 1.0f), 0.0f, 16.0f);
    l.attack = std::clamp(Num(j, "attack", l.attack), 0.0f, 60.0f);
    l.decay = std::clamp(Num(j, "decay", 0.0f), 0.0f, 60.0f);
    l.release = std::clamp(Num(j, "release", l.release), 0.0f, 60.0f);
    if (auto it = j.find("stack"); it != j.end() && it->is_array() && !it->empty()) {
        l.stack.clear();
        for (const json& s : *it)
            if (s.is_number() && l.stack.size() < kMaxCopies) l.stack.push_back(std::clamp(Flt(s), -48.0f, 48.0f));
        // A stack with no usable number falls back to the plain note, since an empty one would
        // leave no oscillator.
        if (l.stack.empty()) l.stack.push_back(0.0f);
    }
    l.detune = std::clamp(Num(j, "detune", 0.0f), -100.0f, 100.0f);
    const float freq = Num(j, "freq", 0.0f);
    const float freqEnd = Num(j, "freqEnd", 0.0f);
    // A ratio, not a distance: freq 400 with freqEnd 800 gives 2.
    if (freq > 0.0f && freqEnd > 0.0f) l.glide = freqEnd / freq;
    // "glide" is in semitones and overrides freqEnd: 12 gives 2, -12 gives 0.5. 0 counts as not
    // given.
    if (auto g = Num(j, "glide", 0.0f); g != 0.0f) l.glide = std::pow(2.0f, std::clamp(g, -48.0f, 48.0f) / 12.0f);
    // Keeps the ratio finite and above 0, as RenderEvent takes its logarithm.
    l.glide = std::clamp(l.glide, 1.0f / 64.0f, 64.0f);
    // Reads [rate, depth]. Anything but two numbers leaves both at 0, which switches the effect
    // off.
    const auto pair = [&](const char* key, float& a, float& b) {
        auto it = j.find(key);
        if (it != j.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
            a = std::clamp(Flt((*it)[0]), 0.0f, 200.0f);
            b = std::clamp(Flt((*it)[1]), 0.0f, 24.0f);
        }
    };
    pair("vibrato", l.vibRate, l.vibDepth);
    pair("tremolo", l.tremRate, l.tremDepth);
    // A depth above 1 would turn the envelope negative in the troughs.
    l.tremDepth = std::min(l.tremDepth, 1.0f);
    if (auto it = j.find("filter"); it != j.end() && it->is_object()) {
        const std::string type = Str(*it, "type", "lowpass");
        l.filter = type == "highpass" ? FilterType::High : type == "bandpass" ? FilterType::Band : FilterType::Low;
        l.cutoff = Positive(*it, "cutoff", 1000.0f, 20000.0f);
        // Falls back to the start cutoff, which RenderEvent takes to mean that there is no sweep.
        l.cutoffEnd = Positive(*it, "cutoffEnd", l.cutoff, 20000.0f);
        l.q = std::clamp(Num(*it, "q", 0.707f), 0.1f, 40.0f);
    }
    // Entries are [frequency, gain]. The limit on their number matters for memory: RenderEvent
    // copies them into arrays of kMaxFormants.
    if (auto it = j.find("formants"); it != j.end() && it->is_array()) {
        for (const json& f : *it)
            if (f.is_array() && f.size() == 2 && f[0].is_number() && f[1].is_number() &&
                static_cast<int>(l.formants.size()) < kMaxFormants)
                l.formants.push_back({std::clamp(Flt(f[0]), 50.0f, 15000.0f), std::clamp(Flt(f[1]), 0.0f, 4.0f)});
        l.formantQ = std::clamp(Num(j, "formantQ", 6.0f), 0.5f, 40.0f);
    }
    // Held away from 0 and 1 so that the pulse keeps both a high and a low part.
    l.duty = std::clamp(Num(j, "duty", 0.5f), 0.02f, 0.98f);
    l.jitter = std::clamp(Num(j, "jitter", 0.0f), 0.0f, 12.0f);
    // The multiplication spreads a small seed over the whole word; a recipe seed of 0 leaves the
    // name's hash unchanged.
    l.seed = seed ^ static_cast<uint32_t>(Int(j, "seed", 0, 0, 1 << 20)) * 2654435761u;
    return l;
}

// The events of one pass of a layer's pattern; `repeat` passes follow each other every
// `period` seconds.
struct Pattern {
    std::vector<Event> events;
    int repeat = 1;
    double period = 0.0;
};

// Reads one of three forms: "notes" (pitches and lengths in a row), "hits" (one pitch at given
// beats) or neither, which gives a single event. `beat` is the length of a beat in seconds, so
// multiplying by it turns beats into seconds.
Pattern ParsePattern(const json& j, double length, double beat) {
    Pattern pat;
    double start = Num(j, "start", 0.0f);
    if (j.contains("startBeat")) start = Num(j, "startBeat", 0.0f) * beat;
    pat.repeat = Int(j, "repeat", 1, 1, kMaxRepeat);
    const float freq = Num(j, "freq", 440.0f);

    if (auto notes = j.find("notes"); notes != j.end() && notes->is_array()) {
        const float base = Positive(j, "base", 440.0f, 20000.0f);
        // The part of a note's time that sounds. At 120 bpm a one-beat note takes 0.5 s and with
        // 0.92 is held for 0.46 s.
        const double legato = std::clamp(Num(j, "legato", 0.92f), 0.05f, 1.0f);
        double t = start, total = 0.0;
        for (const json& n : *notes) {
            // A malformed entry is passed over and takes up no time, unlike a rest.
            if (!n.is_array() || n.size() != 2 || !n[1].is_number()) continue;
            const double beats = std::clamp(n[1].get<double>(), 0.0, 1e4);
            Event e;
            e.start = t;
            e.dur = beats * beat * legato;
            // Pitches are semitones from `base`: with base 440, 12 gives 880 Hz.
            const auto add = [&](const json& p) {
                if (p.is_number() && e.freqs.size() < kMaxCopies)
                    e.freqs.push_back(base * std::pow(2.0f, std::clamp(Flt(p), -60.0f, 60.0f) / 12.0f));
            };
            if (n[0].is_array())
                for (const json& p : n[0]) add(p);
            else
                add(n[0]);
            if (!e.freqs.empty() && e.dur > 0 && static_cast<int>(pat.events.size()) < kMaxEvents)
                pat.events.push_back(e);
            // Time moves on even when no event was stored, so a note whose pitch is not a number,
            // such as null, works as a rest.
            t += beats * beat;
            total += beats;
        }
        // In beats; by default the sum of the notes, so the next pass follows the last note
        // directly.
        pat.period = Num(j, "period", static_cast<float>(total)) * beat;
    } else {
        double dur = j.contains("durBeats") ? Num(j, "durBeats", 1.0f) * beat : Num(j, "dur", 0.0f);
        if (auto hits = j.find("hits"); hits != j.end() && hits->is_array()) {
            if (!(dur > 0)) dur = 0.1;
            for (const json& h : *hits)
                if (h.is_number() && static_cast<int>(pat.events.size()) < kMaxEvents)
                    pat.events.push_back({start + std::clamp(h.get<double>(), -1e4, 1e4) * beat, dur, {freq}});
        } else {
            // Without a duration the event lasts to the item's end. A start beyond the end gives a
            // negative length and no event.
            if (!(dur > 0)) dur = length - start;
            if (dur > 0) pat.events.push_back({start, dur, {freq}});
        }
        pat.period = Num(j, "period", 4.0f) * beat;
    }
    // The limits follow the item: in one of 10 s a start is held between -10 and 20 s. Negative
    // starts are allowed and are handled when rendering.
    for (Event& e : pat.events) {
        e.start = std::clamp(e.start, -length, 2.0 * length);
        e.dur = std::clamp(e.dur, 0.0, 2.0 * length);
    }
    pat.period = std::clamp(pat.period, 0.0, 2.0 * length);
    // Without a period the passes would pile up on the same spot.
    if (pat.period <= 0.0) pat.repeat = 1;
    return pat;
}

// ---------------------------------------------------------------- rendering

// Adds one event of a layer to `out`. With `wrap` (a looping item) the event's tail runs on
// from the buffer's start; otherwise what lies outside the buffer is left out.
void RenderEvent(const Layer& l, const Event& e, uint32_t eventSeed, std::vector<float>& out, bool wrap, int rate) {
    const int n = static_cast<int>(out.size());
    if (n == 0) return;
    const int s0 = static_cast<int>(std::lround(e.start * rate));
    // At least one sample, since the glide divides by it.
    const int durN = std::max(1, static_cast<int>(std::lround(e.dur * rate)));
    // The release comes after the event's duration and lengthens it.
    int len = durN + static_cast<int>(std::lround(l.release * rate));
    if (wrap) {
        // An event covers the loop at most once, so its tail does not run into its own start.
        len = std::min(len, n);
    } else {
        if (s0 >= n || s0 + len <= 0) return;
        // Only the end is cut. For a negative s0 the part before the buffer is still computed and
        // then dropped, so envelope and phase are right where the buffer begins.
        len = std::min(len, n - s0);
    }
    if (len <= 0) return;

    Rng rng(l.seed ^ (eventSeed * 0x85ebca6bu));
    // One draw per event, shared by its oscillators: a jitter of 1 gives a ratio between about
    // 0.944 and 1.059.
    const float jitter = l.jitter > 0 ? std::pow(2.0f, l.jitter * rng.Bipolar() / 12.0f) : 1.0f;
    const SineTable& sine = Sine();

    // one oscillator per chord note and stack copy
    struct Osc {
        float phase, inc;
    };
    std::vector<Osc> osc;
    if (l.wave != Wave::Noise) {
        const size_t copies = l.stack.size();
        for (float f : e.freqs)
            for (size_t c = 0; c < copies && osc.size() < kMaxCopies; ++c) {
                // Spreads the copies evenly round the note: three copies with detune 10 lie at
                // -10, 0 and 10 cents.
                const float cents = copies > 1 ? l.detune * (static_cast<float>(c) - 0.5f * (copies - 1)) : 0.0f;
                const float hz = f * jitter * std::pow(2.0f, (l.stack[c] + cents / 100.0f) / 12.0f);
                // The step is in cycles per sample: 440 Hz at 44100 gives about 0.01. The cap
                // applies before glide and vibrato.
                osc.push_back({0.0f, std::min(hz / rate, 0.45f)});
            }
        if (osc.empty()) return;
    }
    // Keeps the loudness about level as oscillators are added: four of them are each played at
    // half.
    const float copyGain = l.wave == Wave::Noise ? 1.0f : 1.0f / std::sqrt(static_cast<float>(osc.size()));

    const bool filtered = l.filter != FilterType::None;
    Svf filter;
    std::vector<Svf> formants(l.formants.size());
    // formants are the vowel (or the horn's bell): they stay put while the pitch moves
    for (size_t k = 0; k < formants.size(); ++k)
        formants[k].Set(l.formants[k].first, l.formantQ, static_cast<float>(rate));
    const bool sweep = filtered && l.cutoffEnd != l.cutoff;
    const float logSweep = sweep ? std::log(l.cutoffEnd / l.cutoff) : 0.0f;
    if (filtered) filter.Set(l.cutoff, l.q, static_cast<float>(rate));

    float buf[kBlock];
    // the raw wave of one block, each oscillator at `mul` times its frequency
    const auto source = [&](int m, float mul) {
        if (l.wave == Wave::Noise) {
            for (int j = 0; j < m; ++j) buf[j] = rng.Bipolar();
            return;
        }
        std::fill(buf, buf + m, 0.0f);
        // With duty 0.25 the mean is 0.25 - 0.75 = -0.5, so 0.5 is added.
        const float dc = 1.0f - 2.0f * l.duty;  // a pulse's mean, taken off
        for (Osc& o : osc) {
            const float dt = o.inc * mul;
            float p = o.phase;
            switch (l.wave) {
                case Wave::Sine:
                    for (int j = 0; j < m; ++j, p = Step(p, dt)) buf[j] += sine(p);
                    break;
                case Wave::Triangle:
                    // A triangle has corners but no jump, so it goes without the correction.
                    for (int j = 0; j < m; ++j, p = Step(p, dt)) buf[j] += 4.0f * std::fabs(p - 0.5f) - 1.0f;
                    break;
                case Wave::Saw:
                    for (int j = 0; j < m; ++j, p = Step(p, dt)) buf[j] += 2.0f * p - 1.0f - Blep(p, dt);
                    break;
                case Wave::Square:
                    for (int j = 0; j < m; ++j, p = Step(p, dt))
                        buf[j] += (p < 0.5f ? 1.0f : -1.0f) + Blep(p, dt) - Blep(Step(p, 0.5f), dt);
                    break;
                case Wave::Pulse:
                    // The pulse rises at phase 0 and falls at `duty`. Shifting the phase by 1 -
                    // duty moves the falling edge to 0, where Blep expects a jump; the square does
                    // the same with half a cycle.
                    for (int j = 0; j < m; ++j, p = Step(p, dt))
                        buf[j] += (p < l.duty ? 1.0f : -1.0f) + dc + Blep(p, dt) - Blep(Step(p, 1.0f - l.duty), dt);
                    break;
                case Wave::Noise: break;
            }
            // Carried into the next block, or there would be a click every 16 samples.
            o.phase = p;
        }
        if (copyGain != 1.0f)
            for (int j = 0; j < m; ++j) buf[j] *= copyGain;
    };
    // formants and filter over one block
    const auto shape = [&](int m) {
        float lp, bp, hp;
        if (!formants.empty()) {
            // the band-passes run side by side, so their sample-to-sample chains overlap
            Svf f[kMaxFormants];
            float g[kMaxFormants];
            const size_t nf = formants.size();
            for (size_t k = 0; k < nf; ++k) {
                f[k] = formants[k];
                g[k] = l.formants[k].second;
            }
            for (int j = 0; j < m; ++j) {
                float sum = 0.0f;
                for (size_t k = 0; k < nf; ++k) {
                    f[k].Tick(buf[j], lp, bp, hp);
                    sum += bp * g[k];
                }
                buf[j] = sum;
            }
            // The memory goes back to the outer filters, so the next block carries on from it.
            for (size_t k = 0; k < nf; ++k) formants[k] = f[k];
        }
        if (filtered) {
            Svf f = filter;
            for (int j = 0; j < m; ++j) {
                f.Tick(buf[j], lp, bp, hp);
                buf[j] = l.filter == FilterType::Low ? lp : l.filter == FilterType::High ? hp : bp;
            }
            filter = f;
        }
    };

    // A layer that fills a whole loop warms its filters up first, from a point a preroll
    // before its start, so the loop's end runs into its start without a transient.
    if (wrap && len >= n && (filtered || !formants.empty())) {
        // Set back by the warm-up's length so the phase comes to about 0 when the real sound
        // starts: a step of 0.01 begins at 0.52, and 2048 steps later it has run 20.48 cycles to a
        // whole number.
        for (Osc& o : osc) o.phase = Wrap01(-o.inc * kLoopPreroll);
        for (int i = 0; i < kLoopPreroll; i += kBlock) {
            source(kBlock, 1.0f);
            shape(kBlock);
        }
    }

    const float logGlide = std::log(l.glide);
    // Per-sample factor; multiplied over `decay` seconds it comes to 1/e.
    const float decayMul = l.decay > 0 ? std::exp(-1.0f / (l.decay * rate)) : 1.0f;
    const float vibInc = l.vibRate / rate, tremInc = l.tremRate / rate;
    const float attackN = l.attack * rate, invAttack = attackN > 0 ? 1.0f / attackN : 0.0f;
    // Counts at least one sample, which avoids a division by zero without a release.
    const float invRelease = 1.0f / std::max(1.0f, l.release * rate);
    float vibPhase = 0.0f, tremPhase = 0.0f, decay = 1.0f;
    for (int b = 0; b < len; b += kBlock) {
        const int m = std::min(kBlock, len - b);
        float mul = 1.0f;
        // Moves evenly in pitch, not in Hz: a ratio of 4 stands at 2 halfway. The target is
        // reached at the end of the duration and held through the release.
        if (l.glide != 1.0f) mul = std::exp(logGlide * std::min(1.0f, static_cast<float>(b) / durN));
        if (l.vibDepth > 0) {
            mul *= std::exp2(l.vibDepth * sine(vibPhase) / 12.0f);
            vibPhase = Wrap01(vibPhase + vibInc * m);
        }
        // Unlike the glide, the sweep is spread over the whole rendered length, release included.
        // From 500 to 2000 Hz it passes 1000 halfway.
        if (sweep) filter.Set(l.cutoff * std::exp(logSweep * static_cast<float>(b) / len), l.q, static_cast<float>(rate));
        source(m, mul);
        shape(m);
        for (int j = 0; j < m; ++j) {
            const int i = b + j;
            float env = decay * l.gain;
            if (static_cast<float>(i) < attackN) env *= static_cast<float>(i) * invAttack;
            // Falls in a straight line to 0: with 441 samples of release, sample 220 after the end
            // is at about half.
            if (i >= durN) env *= std::max(0.0f, 1.0f - static_cast<float>(i - durN) * invRelease);
            if (l.tremDepth > 0) {
                // Only lowers the level: a depth of 0.5 swings it between 0.5 and 1.
                env *= 1.0f - l.tremDepth * (0.5f + 0.5f * sine(tremPhase));
                tremPhase = Step(tremPhase, tremInc);
            }
            buf[j] *= env;
            decay *= decayMul;
        }
        int at = s0 + b;
        if (wrap) {
            at %= n;
            // The remainder of a negative number is negative: for n 1000, -100 has to become 900.
            if (at < 0) at += n;
            for (int j = 0; j < m; ++j) {
                out[static_cast<size_t>(at)] += buf[j];
                if (++at == n) at = 0;
            }
        } else {
            for (int j = 0; j < m; ++j, ++at)
                if (at >= 0 && at < n) out[static_cast<size_t>(at)] += buf[j];
        }
    }
}

// Adds every pass of a layer to the mix. A pattern without random parts sounds the same in
// every pass, so it is rendered once and copied.
void RenderLayer(const Layer& l, const Pattern& pat, std::vector<float>& mix, bool loop, int rate) {
    const int n = static_cast<int>(mix.size());
    // Only jitter makes the passes differ. `index` runs on across them, so the same note draws a
    // new pitch in each pass.
    if (pat.repeat == 1 || l.jitter > 0) {
        uint32_t index = 0;
        for (int r = 0; r < pat.repeat; ++r)
            for (Event e : pat.events) {
                e.start += r * pat.period;
                RenderEvent(l, e, index++, mix, loop, rate);
            }
        return;
    }
    double end = 0.0;
    // The pass must hold the longest tail, which need not belong to the last event.
    for (const Event& e : pat.events) end = std::max(end, e.start + e.dur + l.release);
    const int span = std::clamp(static_cast<int>(std::lround(end * rate)), 0, 2 * n);
    std::vector<float> pass(static_cast<size_t>(span), 0.0f);
    uint32_t index = 0;
    // Rendered without wrapping, as the copying below brings the tail round to the loop's start.
    for (const Event& e : pat.events) RenderEvent(l, e, index++, pass, false, rate);
    for (int r = 0; r < pat.repeat; ++r) {
        int at = static_cast<int>(std::lround(r * pat.period * rate));
        // Later passes of a loop come round again; in a one-shot item a pass that starts beyond
        // the end fails the test below and adds nothing.
        if (loop) at %= n;
        for (int i = 0; i < span && at < n;) {
            // Copies in runs up to the mix's end: for n 1000, a span of 300 at 900 is added as 100
            // samples and then 200 from the start.
            const int chunk = std::min(span - i, n - at);
            float* dst = mix.data() + at;
            const float* src = pass.data() + i;
            for (int k = 0; k < chunk; ++k) dst[k] += src[k];
            i += chunk;
            at += chunk;
            if (at == n && loop) at = 0;
        }
    }
}

}  // namespace

Pcm Synthesize(const host::SoundItem& item, int sampleRate) {
    Pcm pcm;
    // The rate may differ from the one asked for, so players have to use the one stored in the
    // result.
    pcm.sampleRate = std::clamp(sampleRate, 8000, 96000);
    const int rate = pcm.sampleRate;
    const double length = std::clamp(static_cast<double>(item.length), 0.0, item.music ? 240.0 : 60.0);
    const int n = static_cast<int>(std::lround(length * rate));
    if (n <= 0) return pcm;
    std::vector<float> mix(static_cast<size_t>(n), 0.0f);

    const json& recipe = item.recipe;
    // 120 bpm gives 0.5 s.
    const double beat = 60.0 / std::clamp(static_cast<double>(Num(recipe, "bpm", 120.0f)), 10.0, 1000.0);
    if (auto layers = recipe.find("layers"); layers != recipe.end() && layers->is_array()) {
        uint32_t index = 0;
        for (const json& lj : *layers) {
            if (index >= kMaxLayers) break;
            if (!lj.is_object()) continue;
            // The index counts only the layers that are objects and salts the seed, so putting a
            // layer in front changes the random parts of those after it.
            const Layer layer = ParseLayer(lj, Hash(item.name, index++));
            RenderLayer(layer, ParsePattern(lj, length, beat), mix, item.loop, rate);
        }
    }

    float peak = 0.0f;
    for (float x : mix) peak = std::max(peak, std::fabs(x));
    const float target = std::clamp(Num(recipe, "peak", kDefaultPeak), 0.0f, 1.0f);
    // The loudest sample is brought to the target, so layer gains matter only relative to each
    // other. A mix peak of 2 with target 0.9 gives a scale of about 14745. A silent mix gets 0
    // instead of a division by zero.
    const float scale = peak > 1e-9f ? target * 32767.0f / peak : 0.0f;
    pcm.samples.resize(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        const float s = std::clamp(mix[i] * scale, -32767.0f, 32767.0f);
        // The cast cuts towards zero, so adding half in the sample's own direction rounds it: -3.7
        // becomes -4.2 and then -4.
        pcm.samples[i] = static_cast<int16_t>(s + (s >= 0.0f ? 0.5f : -0.5f));
    }
    return pcm;
}

std::vector<Pcm> SynthesizeAll(const host::SoundSet& set) {
    const std::vector<host::SoundItem>& items = set.items();
    std::vector<Pcm> all(items.size());
    // Items are independent, so a few workers share them, longest first.
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Starting with the longest avoids one long piece beginning last while the other threads have
    // nothing left. Only the indices are sorted, so results keep the set's order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].length > items[b].length; });
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // fetch_add gives each place out once, so no two threads write the same element and no
        // lock is needed.
        for (size_t k; (k = next.fetch_add(1)) < order.size();) all[order[k]] = Synthesize(items[order[k]], set.sampleRate());
    };
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    // The calling thread works too and is taken off: 8 cores and 10 items give 3 helpers. For an
    // empty set the minimum is already 0, and taking 1 off would wrap round.
    const size_t helpers = std::min<size_t>({kMaxWorkers, hw, items.size()}) - (items.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    return all;
}

bool WriteWav(const std::filesystem::path& file, const Pcm& pcm, std::string* error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    // Bytes are put out one by one, lowest first, as WAV wants, whatever the machine's own order.
    const auto u32 = [&](uint32_t v) {
        const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
        out.write(b, 4);
    };
    const auto u16 = [&](uint16_t v) {
        const char b[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
        out.write(b, 2);
    };
    const uint32_t bytes = static_cast<uint32_t>(pcm.samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 10 samples are 20 bytes of data and give 56.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(pcm.sampleRate));
    u32(static_cast<uint32_t>(pcm.sampleRate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (int16_t s : pcm.samples) u16(static_cast<uint16_t>(s));
    // Pushes the buffered bytes out first, so that a full disk shows in the test below. A file
    // that failed stays behind incomplete.
    out.flush();
    if (!out) {
        if (error) *error = "write failed: " + file.string();
        return false;
    }
    return true;
}

}  // namespace audio
