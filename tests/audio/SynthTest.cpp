/*
 * Renders the game's sounds with the synthesizer and judges the samples by numbers: level, offset,
 * loop seam, pitch and likeness to other sounds. Renders of the set's own items go through a cache
 * that lasts for the whole process, so tests share the cost. The measuring helpers each reduce a
 * render to a figure or a list of pitches, which the tests hold against limits. Tests that alter a
 * recipe work on a copy of the item and call the synthesizer directly, which keeps altered sounds
 * out of the cache.
 */
#include "audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

#include "host/AudioSoundSet.h"

using audio::Pcm;
using host::SoundItem;
using host::SoundSet;

namespace {

constexpr int kHornTunes = 10;  // the garage's tunes

const SoundSet& Sounds() { return *SoundSet::Default(); }

// Renders a sound on first use and returns the stored copy after that. References stay valid while
// more sounds are added, because a std::map does not move its elements, and the horn test relies
// on this when it keeps pointers. The name must be in the set, since the found item is used
// without a check.
const Pcm& Rendered(const std::string& name) {
    static std::map<std::string, Pcm> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, audio::Synthesize(*Sounds().Find(name))).first;
    return it->second;
}

double Peak(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int peak = 0;
    // Covers from up to but not including to, cut to the sample count, and an empty range gives 0.
    // Widening to int before abs lets -32768 become 32768, which 16 bits cannot hold.
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(int(s[i])));
    return peak / 32767.0;
}

double Rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t x : s) sum += double(x) * x;
    return s.empty() ? 0.0 : std::sqrt(sum / s.size()) / 32767.0;
}

double Mean(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t x : s) sum += x;
    // Signs are kept, so a wave that swings evenly about zero comes out near 0 and a constant
    // offset shows.
    return s.empty() ? 0.0 : sum / s.size() / 32767.0;
}

// Normalized correlation of two renders over their common length: 1 for the same sound.
double Correlation(const Pcm& a, const Pcm& b) {
    const size_t n = std::min(a.samples.size(), b.samples.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += double(a.samples[i]) * b.samples[i];
        aa += double(a.samples[i]) * a.samples[i];
        bb += double(b.samples[i]) * b.samples[i];
    }
    // The result is negative when one sound is the other turned upside down, hence the fabs in the
    // callers. A silent render counts as a full match, so silence fails the tests for distinct
    // sounds and does not slip through as different.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 1.0;
}

// The jump from a loop's last sample to its first, against the jumps inside the loop: a
// loop that does not join shows a jump far above what the sound itself makes.
double SeamRatio(const Pcm& p) {
    const auto& s = p.samples;
    std::vector<int> d;
    for (size_t i = 1; i < s.size(); ++i) d.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(d.begin(), d.end());
    // Takes the jump that 99.9 percent of the others do not exceed, so a few sharp clicks inside
    // the sound cannot hide a bad seam. With 44100 jumps it is entry 44055 of the sorted list,
    // leaving 44 above it. The floor of 1 prevents a division by zero for a flat sound. The render
    // needs at least two samples.
    const double p999 = std::max(1, d[d.size() * 999 / 1000]);
    return std::abs(s.back() - s.front()) / p999;
}

// Pitches (rounded to semitones) of the voiced 40 ms frames, by autocorrelation of the
// sound taken down to a quarter of its rate.
std::vector<int> PitchTrack(const Pcm& p) {
    constexpr int kDown = 4;
    const int rate = p.sampleRate / kDown;
    std::vector<double> x(p.samples.size() / kDown);
    // Each new sample is the mean of four old ones, scaled to the range -1 to 1. The averaging
    // also weakens high tones that would otherwise fold down into the pitch range; up to three
    // samples at the end are dropped.
    for (size_t i = 0; i < x.size(); ++i)
        for (int k = 0; k < kDown; ++k) x[i] += p.samples[i * kDown + k] / (32767.0 * kDown);
    std::vector<int> track;
    // At 44100 Hz the reduced rate is 11025, so a frame is about 46 ms, the step 441 samples or 40
    // ms, and the lags run from 11 to 183, which covers pitches from about 1000 down to 60 Hz.
    const int frame = 512, hop = rate / 25, minLag = rate / 1000, maxLag = rate / 60;
    // The lagged copy reads up to maxLag samples past the frame, so that much must remain in the
    // buffer as well.
    for (size_t start = 0; start + frame + maxLag < x.size(); start += hop) {
        const double* f = x.data() + start;
        double energy = 0;
        for (int i = 0; i < frame; ++i) energy += f[i] * f[i];
        // The limit is a mean square of 0.001, a level of about 3 percent of full scale.
        if (energy < frame * 1e-3) continue;  // silence between notes
        double best = 0;
        int bestLag = 0;
        for (int lag = minLag; lag <= maxLag; ++lag) {
            double r = 0, e2 = 0;
            for (int i = 0; i < frame; ++i) {
                r += f[i] * f[i + lag];
                e2 += f[i + lag] * f[i + lag];
            }
            // Dividing by the energy of both windows makes the score independent of loudness, so a
            // decaying note still scores near 1. The tiny term avoids a division by zero when the
            // lagged window is silent.
            const double nr = r / std::sqrt(energy * e2 + 1e-12);
            // A tone also matches itself at two or three times its period. Asking for a clear gain
            // keeps the shortest of equally good lags, which would otherwise be read as a lower
            // octave.
            if (nr > best + 1e-9) {
                best = nr;
                bestLag = lag;
            }
        }
        // Frames with a weaker match are left out as having no clear pitch. The number counts
        // semitones from 440 Hz: lag 25 is 441 Hz and gives 0, lag 50 is 220.5 Hz and gives -12.
        if (best > 0.6) track.push_back(int(std::lround(12.0 * std::log2(double(rate) / bestLag / 440.0))));
    }
    return track;
}

// ---------------------------------------------------------------- the sound set

// Every audio item the game plays by name, and the sources' clips.
TEST(SoundSetData, HoldsEveryItemTheGamePlays) {
    const char* names[] = {"BtnClick", "BtnClose", "Crash", "Explode", "Scratch", "BorderCrash", "Brake",
                           "AfterBrake", "KlaksonCrash", "Fuel", "TakeOver", "GetBonusCoin", "Rain", "UseCoin",
                           "GetCoin", "NotEnough", "BusBuy", "BusUpgrade", "Engine", "KidsWait", "KidsSad",
                           "KidsCheer", "MenuMusic", "RunMusic"};
    for (const char* n : names) EXPECT_NE(Sounds().Find(n), nullptr) << n;
    for (int t = 1; t <= kHornTunes; ++t) {
        const std::string plain = "Par_" + std::to_string(t);
        ASSERT_NE(Sounds().Find(plain), nullptr) << plain;
        EXPECT_EQ(Sounds().Find(plain)->category, "Parapap");
        // the garage's name of the same tune
        const std::string garage = t <= 9 ? "Par_0" + std::to_string(t) : plain;
        // Compares pointers, so the two names must lead to the very same item and not to two equal
        // ones. Tune 10 has no padded form and is compared with itself.
        EXPECT_EQ(Sounds().Find(garage), Sounds().Find(plain)) << garage;
    }
    struct Loop {
        const char* name;
        bool music;
    } loops[] = {{"Engine", false}, {"Rain", false}, {"KidsWait", false}, {"MenuMusic", true}, {"RunMusic", true}};
    for (const Loop& l : loops) {
        EXPECT_TRUE(Sounds().Find(l.name)->loop) << l.name;
        EXPECT_EQ(Sounds().Find(l.name)->music, l.music) << l.name;
    }
    EXPECT_FALSE(Sounds().Find("Brake")->loop);
}

// The menu and the run each have a piece that plays at least a minute before it repeats:
// no stretch of its first minute comes back within that minute.
TEST(Synth, MusicPiecesRunAMinuteBeforeTheyRepeat) {
    for (const char* name : {"MenuMusic", "RunMusic"}) {
        SCOPED_TRACE(name);
        ASSERT_GE(Sounds().Find(name)->length, 60.0f);
        const Pcm& p = Rendered(name);
        const size_t window = size_t(p.sampleRate) * 4;
        // Mean absolute difference of two four-second windows as a share of full scale; identical
        // stretches give 0.
        const auto distance = [&](size_t a, size_t b) {
            double d = 0.0;
            for (size_t i = 0; i < window; ++i) d += std::fabs(double(p.samples[a + i]) - double(p.samples[b + i]));
            return d / double(window) / 32768.0;
        };
        // the opening bars against every later start on a quarter-second grid up to a minute
        double nearest = 1e9;
        // A start at 0 would compare the opening with itself. The last start is 56 seconds,
        // because its window of four must end within the minute.
        for (size_t at = size_t(p.sampleRate) * 2; at + window <= size_t(p.sampleRate) * 60; at += size_t(p.sampleRate) / 4)
            nearest = std::min(nearest, distance(0, at));
        EXPECT_GT(nearest, 0.02);
    }
}

// ---------------------------------------------------------------- rendering

TEST(Synth, EveryItemRendersASoundOfItsLength) {
    for (const SoundItem& item : Sounds().items()) {
        SCOPED_TRACE(item.name);
        const Pcm& p = Rendered(item.name);
        EXPECT_EQ(p.sampleRate, 44100);
        // The sample count follows from the item's length alone: 0.25 seconds gives 11025 samples.
        EXPECT_EQ(p.samples.size(), size_t(std::lround(item.length * 44100.0)));
        EXPECT_GT(Peak(p.samples), 0.8);  // scaled to its peak level
        EXPECT_GT(Rms(p.samples), 0.03);
        EXPECT_LT(std::fabs(Mean(p.samples)), 0.01);  // no offset to click at start and end
        if (!item.loop) {
            // a one-shot starts from silence and has died away by its end: its length cuts nothing off
            EXPECT_LT(Peak(p.samples, 0, 1), 0.05);
            // The last 220 samples are 5 ms, and they must already be almost silent.
            EXPECT_LT(Peak(p.samples, p.samples.size() - 220), 0.02);
        }
    }
}

TEST(Synth, LoopsJoinWithoutAClick) {
    for (const SoundItem& item : Sounds().items())
        if (item.loop) {
            // Below 1 the step across the seam is smaller than the large jumps the sound makes by
            // itself.
            EXPECT_LT(SeamRatio(Rendered(item.name)), 1.0) << item.name;
        }

    // the measure sees a loop that does not fit whole cycles
    SoundItem broken = *Sounds().Find("Engine");
    // A loop joins when its tones complete whole cycles. A 50 Hz tone in a two-second loop makes
    // 100 cycles; raised by 1.3 percent it makes 101.3 and breaks off in mid-cycle. The item is a
    // copy, so the shared set keeps its recipe.
    for (auto& layer : broken.recipe["layers"])
        if (layer.contains("freq")) layer["freq"] = layer["freq"].get<double>() * 1.013;
    EXPECT_GT(SeamRatio(audio::Synthesize(broken)), 1.0);
}

TEST(Synth, HornTunesAreDistinctMelodies) {
    std::vector<const Pcm*> tunes;
    for (int t = 1; t <= kHornTunes; ++t) {
        const std::string name = "Par_" + std::to_string(t);
        tunes.push_back(&Rendered(name));
        const std::vector<int> track = PitchTrack(*tunes.back());
        // Repeated notes and long ones collapse in the set, so what counts is the number of
        // different semitones: one held tone gives 1 and fails.
        const std::set<int> pitches(track.begin(), track.end());
        EXPECT_GE(pitches.size(), 3u) << name << " is not a melody";
        EXPECT_GT(tunes.back()->seconds(), 1.0f) << name;
    }
    // Starting b after a visits each pair once, 45 pairs for ten tunes, and never compares a tune
    // with itself.
    for (size_t a = 0; a < tunes.size(); ++a)
        for (size_t b = a + 1; b < tunes.size(); ++b)
            EXPECT_LT(std::fabs(Correlation(*tunes[a], *tunes[b])), 0.5) << "Par_" << a + 1 << " and Par_" << b + 1;
}

TEST(Synth, ItemsSoundDifferentFromEachOther) {
    // Sounds are compared within their group and not across groups. A null ends a group of two, so
    // such a row gives one pair and a full row three.
    const char* groups[][3] = {{"MenuMusic", "RunMusic", nullptr},
                               {"KidsWait", "KidsSad", "KidsCheer"},
                               {"Crash", "Explode", "Scratch"},
                               {"BtnClick", "BtnClose", nullptr},
                               {"GetCoin", "UseCoin", "GetBonusCoin"}};
    for (auto& g : groups)
        for (int a = 0; a < 3 && g[a]; ++a)
            for (int b = a + 1; b < 3 && g[b]; ++b)
                EXPECT_LT(std::fabs(Correlation(Rendered(g[a]), Rendered(g[b]))), 0.5) << g[a] << " and " << g[b];
}

TEST(Synth, RendersAreRepeatableAndTheSharedRunMatches) {
    const std::vector<Pcm> all = audio::SynthesizeAll(Sounds());
    ASSERT_EQ(all.size(), Sounds().items().size());
    // Samples must be equal bit for bit, and results must come in the order of the items. Noise in
    // a sound therefore cannot depend on what was rendered before it.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].samples, Rendered(Sounds().items()[i].name).samples) << Sounds().items()[i].name;
}

// Nothing a recipe holds can crash the synthesizer or change the length it renders.
TEST(Synth, FaultyRecipesRenderSafely) {
    // All of these are well-formed JSON, so parsing succeeds and the wrong types, negative values
    // and huge numbers reach the synthesizer itself.
    const char* recipes[] = {
        R"({"layers": 5})",
        R"({"layers": [1, "x", null, [], {}]})",
        R"({"bpm": -5, "peak": 7, "layers": [{"wave": 3, "freq": "high", "gain": -2, "attack": -1}]})",
        R"({"layers": [{"wave": "saw", "freq": 1e300, "freqEnd": -4, "stack": [1e9, "a"], "detune": 1e20}]})",
        R"({"layers": [{"wave": "pulse", "duty": 9, "vibrato": [1e9, 1e9], "tremolo": [-1, 5], "decay": 1e-30}]})",
        R"({"layers": [{"wave": "noise", "filter": {"type": "bandpass", "cutoff": -1, "cutoffEnd": 1e12, "q": 0}}]})",
        R"({"layers": [{"notes": [[1e9, 1e9], [[1, 2, "x"], -3], [null, 1], "bad", [0]], "base": -1, "repeat": 1e12}]})",
        R"({"layers": [{"hits": [1e30, -1e30, 0.5], "period": -2, "repeat": 99999, "dur": 1e9}]})",
        R"({"layers": [{"formants": [[1e9, 1e9], [5], "x"], "formantQ": -3, "start": 1e30, "dur": -5}]})",
    };
    // A real item supplies the other fields, so each failure can be put down to the recipe that
    // replaces its own.
    SoundItem item = *Sounds().Find("BtnClick");
    item.length = 0.25f;
    for (bool loop : {false, true})
        for (const char* r : recipes) {
            item.loop = loop;
            item.recipe = nlohmann::json::parse(r);
            const Pcm p = audio::Synthesize(item);
            // Always a quarter of a second at 44100 Hz, even where a layer asks for a duration of
            // 1e9 or a start of 1e30: layers are cut to the item and do not lengthen it.
            EXPECT_EQ(p.samples.size(), 11025u) << r;
        }
    SoundItem empty;
    empty.length = 0.1f;
    // Without layers there is nothing to bring up to a peak level, and the result must be exact
    // silence.
    EXPECT_EQ(Peak(audio::Synthesize(empty).samples), 0.0);
}

TEST(Synth, WritesAPlayableWaveFile) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "parapap_synth_test.wav";
    const Pcm& horn = Rendered("Par_2");
    std::string error;
    ASSERT_TRUE(audio::WriteWav(file, horn, &error)) << error;
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    // Removed as soon as it is read, so a failed check below leaves no file behind.
    std::filesystem::remove(file);
    // The header takes 44 bytes and each sample two, with a single channel.
    ASSERT_EQ(bytes.size(), 44 + horn.samples.size() * 2);
    const auto u32 = [&](size_t at) {
        uint32_t v;
        // Copies the four bytes because the offset need not be aligned for an integer. Wave files
        // store the low byte first, so the value is right on machines that do the same.
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(24), 44100u);
    // Offset 24 holds the sample rate and offset 40 the size of the sample data in bytes, not in
    // samples.
    EXPECT_EQ(u32(40), horn.samples.size() * 2);
    int16_t s;
    // Sample 1000 begins 2000 bytes after the header. A sample from inside the tune shows a shift
    // or swapped bytes, which the quiet start could hide.
    std::memcpy(&s, bytes.data() + 44 + 2 * 1000, 2);
    EXPECT_EQ(s, horn.samples[1000]);

    // A path that cannot be opened must be reported by the return value and a message, not by an
    // exception.
    EXPECT_FALSE(audio::WriteWav("/nonexistent-dir/x.wav", horn, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
