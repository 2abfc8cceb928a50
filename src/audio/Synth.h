#pragma once
// The synthesizer: renders every audio item of the sound set from its recipe in
// data/sounds.json, so the game needs no sound files.
//
// Recipe of an item (besides name, category, volume, loop, music, length):
//   "bpm"    beats per minute for beat-timed layers (default 120)
//   "peak"   the rendered item is scaled so its loudest sample is this (default 0.9)
//   "layers" list of layers, mixed:
//     "wave"      "sine" | "triangle" | "saw" | "square" | "pulse" (with "duty") | "noise"
//     "gain"      (default 1)
//     "start", "dur"       seconds (dur default: to the item's end), or "startBeat", "durBeats"
//     "freq", "freqEnd"    Hz; an exponential glide over each event's duration
//     "attack", "decay", "release"   seconds: linear rise, exponential fall (0: none), linear
//                                    fade after the duration
//     "stack", "detune"    semitone offsets of copies played together, spread by cents
//     "vibrato", "tremolo" [rate Hz, depth in semitones / in 0..1]
//     "filter"    {"type": "lowpass"|"highpass"|"bandpass", "cutoff", "cutoffEnd", "q"}
//     "formants"  [[Hz, gain], ...] parallel band-passes (voices), "formantQ"
//     "notes"     [[semitones or [chord] or null, beats], ...] from "base" Hz, "legato"
//     "hits"      [beats, ...] the layer's sound started at each
//     "repeat", "period"   the notes or hits again every period beats
//     "jitter"    random semitones per event; "seed" varies the noise
// A looping item wraps every event's tail around to the loop's start, so a loop is
// seamless when its tones fit whole cycles into its length.
#include "host/AudioSoundSet.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audio {

struct Pcm {
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // mono, 16-bit
    float seconds() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

// Renders one item: exactly item.length seconds. A recipe with faulty parts renders the
// parts it can; nothing in a recipe can make this fail or run away.
Pcm Synthesize(const host::SoundItem& item, int sampleRate = 44100);
// Every item of the set, in the set's order.
std::vector<Pcm> SynthesizeAll(const host::SoundSet& set);

// A 16-bit mono RIFF WAVE file (for listening to an item outside the game).
bool WriteWav(const std::filesystem::path& file, const Pcm& pcm, std::string* error = nullptr);

}  // namespace audio
