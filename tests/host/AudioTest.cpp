/*
 * Exercises the sound system through the static Audio calls and through AudioSource components,
 * without any real sound. A RecordingBackend keeps a history of started voices and a list of those
 * still playing, and the tests compare names, gains and fades against them. Time moves when the
 * runtime is stepped, so fades, one-shot endings and source changes are checked after a number of
 * frames. The last tests cover reading a SoundSet from JSON and running without one.
 */
#include "host/Audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/AudioRecording.h"
#include "host/AudioSource.h"
#include "host/Log.h"
#include "host/Runtime.h"

using host::Audio;
using host::AudioSource;
using host::Log;
using host::RecordingBackend;
using host::SoundItem;
using host::SoundSet;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

SoundItem Item(std::string name, std::string category, float length, float volume = 1.0f, bool loop = false,
               bool music = false) {
    // An item made here has no aliases; callers that need them add them before the item goes into
    // the set.
    SoundItem i;
    i.name = std::move(name);
    i.category = std::move(category);
    i.length = length;
    i.volume = volume;
    i.loop = loop;
    i.music = music;
    return i;
}

// Lengths and volumes here are the base of the numbers in the tests: Crash ends after 1 second,
// Brake lasts 2 so that a half-second fade finishes first, and Rain and the music have volumes
// below 1 so that a missing factor shows up in the gain.
std::shared_ptr<const SoundSet> FixtureSet() {
    auto set = std::make_shared<SoundSet>();
    set->Add(Item("Click", "UI", 0.1f, 0.8f));
    set->Add(Item("Crash", "Vehicle", 1.0f));
    set->Add(Item("Brake", "Vehicle", 2.0f));
    SoundItem first = Item("Par_1", "Parapap", 1.5f);
    first.aliases = {"Par_01"};
    set->Add(std::move(first));
    set->Add(Item("Par_2", "Parapap", 1.5f));
    SoundItem ninth = Item("Par_9", "Parapap", 1.5f);
    ninth.aliases = {"Par_09"};
    set->Add(std::move(ninth));
    set->Add(Item("Par_10", "Parapap", 1.5f));
    set->Add(Item("Rain", "Ambient", 4.0f, 0.6f, true));
    set->Add(Item("Engine", "Engine", 1.0f, 1.0f, true));
    set->Add(Item("Wait", "Kids", 3.0f, 1.0f, true));
    set->Add(Item("Sad", "Kids", 1.0f));
    set->Add(Item("MenuMusic", "Music", 8.0f, 0.5f, true, true));
    set->Add(Item("RunMusic", "Music", 8.0f, 0.5f, true, true));
    return set;
}

// Matches a part of the text, so callers put the quotes around a name into the fragment to avoid
// counting longer names that contain it.
size_t WarningsContaining(const std::string& fragment) {
    size_t n = 0;
    for (const host::LogLine& l : Log::Lines())
        if (l.kind == host::LogKind::Warning && l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // The log is static and outlives a test, so it is emptied before the exact line counts
        // below mean anything. TearDown turns the echo back on for the same reason.
        Log::Clear();
        audio.SetSoundSet(FixtureSet());
    }
    void TearDown() override { Log::SetEcho(true); }

    // Asks for the backend anew on each call, so it follows a SetBackend. It must not be used
    // while the backend is of another kind, since the pointer is dereferenced unchecked.
    RecordingBackend& rec() { return *audio.recording(); }
    void Run(float seconds) {
        // Rounds instead of truncating: 0.9 / (1 / 60) is meant to be 54 frames, but float
        // division may land just below and would lose one.
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) rt.Step(kFrame);
    }
    // Null when the item has no voice playing. The values behind the pointer belong to the
    // backend, so tests fetch it again after a step rather than holding on to it.
    const RecordingBackend::Playing* Voice(const std::string& item) { return rec().FindPlaying(item); }

    host::Runtime rt;
    // Bound to the runtime declared just above. Members are initialised in the order of
    // declaration, so swapping the two would bind to a runtime that does not exist yet.
    host::AudioSystem& audio = rt.audio();
};

// ---------------------------------------------------------------- play and record

TEST_F(AudioTest, RecordsEveryStartWithNameVolumeAndFrame) {
    rt.Step(kFrame);
    EXPECT_TRUE(Audio::Play("Click"));
    EXPECT_TRUE(Audio::Play("Crash", 0.5f));
    ASSERT_EQ(rec().StartedThisFrame().size(), 2u);
    // volume is what the caller asked for, gain is that times the item's own volume: 1.0 x 0.8 for
    // Click, 0.5 x 1.0 for Crash.
    const auto& first = rec().history()[0];
    EXPECT_EQ(first.name, "Click");
    EXPECT_EQ(first.category, "UI");
    EXPECT_FLOAT_EQ(first.volume, 1.0f);
    EXPECT_FLOAT_EQ(first.gain, 0.8f);  // the item's own volume
    EXPECT_EQ(first.frame, rt.frameCount());
    EXPECT_FLOAT_EQ(rec().history()[1].volume, 0.5f);
    EXPECT_FLOAT_EQ(rec().history()[1].gain, 0.5f);

    rt.Step(kFrame);
    // The per-frame view empties with the next step while the history keeps both starts.
    EXPECT_TRUE(rec().StartedThisFrame().empty());
    EXPECT_EQ(rec().history().size(), 2u);
    EXPECT_EQ(rec().CountStarted("Click"), 1);
}

TEST_F(AudioTest, VolumeIsHeldToZeroToOne) {
    struct Case {
        float asked, gain;
    } cases[] = {{0.25f, 0.25f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    // Crash has a volume of its own of 1, so the gain shows the limited value directly. NaN needs
    // care of its own in such a limit, as its comparisons are false and a plain clamp lets it
    // through.
    for (const Case& c : cases) {
        Audio::Play("Crash", c.asked);
        EXPECT_FLOAT_EQ(rec().LastStarted()->gain, c.gain) << c.asked;
    }
}

TEST_F(AudioTest, OneShotEndsAfterItsLengthLoopGoesOn) {
    Audio::Play("Crash");
    Audio::Play("Rain");
    Run(0.9f);
    EXPECT_TRUE(Audio::IsPlaying("Crash"));
    Run(0.2f);
    EXPECT_FALSE(Audio::IsPlaying("Crash"));
    Run(10.0f);
    EXPECT_TRUE(Audio::IsPlaying("Rain"));
    // The voice that ended is gone from the count too, while Rain has run well past its 4 seconds.
    EXPECT_EQ(audio.VoiceCount(), 1u);
}

TEST_F(AudioTest, UnknownNameIsLoggedOncePerNameAndPlaysNothing) {
    EXPECT_FALSE(Audio::Play("Nope"));
    EXPECT_FALSE(Audio::Play("Nope", 0.3f));
    Audio::Stop("Nope", 1.0f);
    EXPECT_FALSE(Audio::PlayMusic("Nope"));
    EXPECT_FALSE(Audio::Play("Other"));
    EXPECT_EQ(WarningsContaining("\"Nope\""), 1u);
    EXPECT_EQ(WarningsContaining("\"Other\""), 1u);
    // Five requests give two lines in the whole log: one per unknown name, shared by Play, Stop
    // and PlayMusic, and nothing else.
    EXPECT_EQ(Log::Lines().size(), 2u);
    EXPECT_TRUE(rec().history().empty());
    EXPECT_EQ(audio.VoiceCount(), 0u);
    // A failed PlayMusic must not leave the unknown name behind as the current music.
    EXPECT_TRUE(audio.currentMusic().empty());
}

// An item answers to its own name and to its aliases (the garage names the first nine horn
// tunes with two digits, the bus by the plain number); nothing else comes near.
TEST_F(AudioTest, ItemsAnswerToTheirNameAndTheirAliases) {
    struct Case {
        const char* asked;
        const char* item;  // empty: no such item
    } cases[] = {{"Par_1", "Par_1"}, {"Par_01", "Par_1"}, {"Par_09", "Par_9"}, {"Par_9", "Par_9"},
                 {"Par_10", "Par_10"}, {"Par_010", ""},   {"Par_0", ""},       {"Par_02x", ""}};
    for (const Case& c : cases) {
        // Emptied for each case, so that LastStarted below can only mean the start just asked for.
        // After a refused name there is none, hence the continue.
        rec().ClearHistory();
        const bool played = Audio::Play(c.asked);
        EXPECT_EQ(played, c.item[0] != '\0') << c.asked;
        if (!played) continue;
        // The record keeps both sides: the name as asked, such as Par_01, and the item it led to,
        // Par_1.
        EXPECT_EQ(rec().LastStarted()->name, c.asked);
        EXPECT_EQ(rec().LastStarted()->item, c.item);
    }
    EXPECT_TRUE(Audio::IsPlaying("Par_01"));
    EXPECT_EQ(audio.CategoryOf("Par_09"), "Parapap");

    // read from a file: only non-empty texts count as aliases, and a name beats an alias
    const SoundSet parsed = SoundSet::Parse(R"({"items": [
        {"name": "A", "category": "C", "length": 1, "aliases": ["B", 3, "", "Z"]},
        {"name": "Z", "category": "C", "length": 1}]})");
    // Stops the test here if the alias is missing, as the next line dereferences the result.
    ASSERT_NE(parsed.Find("B"), nullptr);
    EXPECT_EQ(parsed.Find("B")->name, "A");
    EXPECT_EQ(parsed.Find("Z")->name, "Z");
    EXPECT_EQ(parsed.Find(""), nullptr);
    // The number 3 among the aliases is skipped, not turned into the text "3".
    EXPECT_EQ(parsed.Find("3"), nullptr);
}

// ---------------------------------------------------------------- stopping

TEST_F(AudioTest, StopCategoryStopsOnlyThatCategory) {
    Audio::Play("Par_1");
    Audio::Play("Par_2");
    Audio::Play("Crash");
    Audio::PlayMusic("MenuMusic");
    // Without a time the category stops at once, so the checks follow with no step between.
    // MenuMusic and Crash belong to other categories.
    Audio::StopCategory("Parapap");
    EXPECT_FALSE(Audio::IsPlaying("Par_1"));
    EXPECT_FALSE(Audio::IsPlaying("Par_2"));
    EXPECT_TRUE(Audio::IsPlaying("Crash"));
    EXPECT_TRUE(Audio::IsPlaying("MenuMusic"));

    // the horn: cut off the tune sounding, then play the next; one tune at a time
    Audio::Play("Par_1");
    Audio::StopCategory("Parapap", 0.0f);
    Audio::Play("Par_09");
    rt.Step(kFrame);
    int horns = 0;
    // Adds the comparison as 0 or 1. Counting by category finds a leftover tune whatever its name.
    for (const auto& v : rec().playing()) horns += v.category == "Parapap";
    EXPECT_EQ(horns, 1);
    EXPECT_TRUE(Audio::IsPlaying("Par_9"));

    Audio::StopCategory("Parrapap");  // misspelt: logged once, nothing stops
    Audio::StopCategory("Parrapap");
    EXPECT_EQ(WarningsContaining("Parrapap"), 1u);
    EXPECT_TRUE(Audio::IsPlaying("Par_9"));
}

TEST_F(AudioTest, StopFadesOutOverTheGivenTime) {
    Audio::Play("Brake");
    Audio::Play("Crash");
    rt.Step(kFrame);
    // Gain falls in a line over 0.5 seconds, so after 15 frames about half is left. One frame is
    // worth about 0.03, which the tolerance of 0.05 covers.
    Audio::Stop("Brake", 0.5f);
    Audio::Stop("Crash", 0.0f);
    EXPECT_FALSE(Audio::IsPlaying("Crash"));  // at once
    EXPECT_TRUE(Audio::IsPlaying("Brake"));
    Run(0.25f);
    ASSERT_NE(Voice("Brake"), nullptr);
    EXPECT_TRUE(Voice("Brake")->fading);
    EXPECT_NEAR(Voice("Brake")->gain, 0.5f, 0.05f);
    // 0.27 seconds round to 16 frames, 31 with those before, one more than the 30 the fade takes.
    // Brake itself lasts 2 seconds, so the fade is what ends it.
    Run(0.27f);
    EXPECT_FALSE(Audio::IsPlaying("Brake"));
    EXPECT_EQ(audio.VoiceCount(), 0u);
}

TEST_F(AudioTest, PlayingAgainDuringAFadeStartsAFreshVoice) {
    Audio::Play("Brake");
    Audio::Stop("Brake", 0.5f);
    Audio::Play("Brake");
    // Long enough for the old voice to fade out. What remains has to be the second one, at full
    // run and not caught by the earlier Stop.
    Run(0.6f);
    ASSERT_NE(Voice("Brake"), nullptr);
    EXPECT_FALSE(Voice("Brake")->fading);
    EXPECT_EQ(rec().playing().size(), 1u);
}

// ---------------------------------------------------------------- mute

TEST_F(AudioTest, MuteSilencesEffectsButNotMusic) {
    Audio::PlayMusic("MenuMusic");
    Audio::Play("Rain");
    Audio::Play("Brake");
    Audio::MuteAllSfx();
    EXPECT_TRUE(Audio::IsMuted());
    // Muted voices keep running at gain 0 and are not removed; that is how Rain can come back
    // below.
    EXPECT_FLOAT_EQ(Voice("Rain")->gain, 0.0f);
    EXPECT_FLOAT_EQ(Voice("Brake")->gain, 0.0f);
    EXPECT_FLOAT_EQ(Voice("MenuMusic")->gain, 0.5f);

    // a one-shot asked for while muted never starts; music does
    rec().ClearHistory();
    // Play returns false here although the item exists: a one-shot is over before it could matter
    // on unmute. A loop started while muted is treated otherwise, as the next test shows.
    EXPECT_FALSE(Audio::Play("Click"));
    EXPECT_FALSE(rec().WasStarted("Click"));
    EXPECT_TRUE(Audio::PlayMusic("RunMusic"));
    Run(0.5f);  // past its crossfade with the music before
    EXPECT_FLOAT_EQ(Voice("RunMusic")->gain, 0.5f);

    Audio::UnmuteAllSfx();
    EXPECT_FALSE(Audio::IsMuted());
    EXPECT_FLOAT_EQ(Voice("Rain")->gain, 0.6f);  // the loop comes back
    EXPECT_TRUE(Audio::Play("Click"));
}

TEST_F(AudioTest, LoopStartedWhileMutedIsHeardOnUnmute) {
    Audio::MuteAllSfx();
    EXPECT_TRUE(Audio::Play("Rain", 0.5f));
    EXPECT_FLOAT_EQ(Voice("Rain")->gain, 0.0f);
    Audio::UnmuteAllSfx();
    // The volume asked for while muted is kept: 0.5 x Rain's own 0.6 gives 0.3.
    EXPECT_FLOAT_EQ(Voice("Rain")->gain, 0.3f);
}

// ---------------------------------------------------------------- music

TEST_F(AudioTest, MusicReplacesMusicAndTheSameMusicGoesOn) {
    EXPECT_TRUE(Audio::PlayMusic("MenuMusic"));
    Run(1.0f);
    EXPECT_TRUE(Audio::PlayMusic("MenuMusic"));
    // Asking for the music already on reports success but starts no second voice, so the tune does
    // not jump back to its beginning.
    EXPECT_EQ(rec().CountStarted("MenuMusic"), 1);

    // a crossfade: the old music fades out as the new one fades in to its own volume
    const float full = Voice("MenuMusic")->gain;
    Audio::PlayMusic("RunMusic");
    EXPECT_EQ(audio.currentMusic(), "RunMusic");
    EXPECT_TRUE(Voice("MenuMusic")->fading);
    EXPECT_FLOAT_EQ(Voice("RunMusic")->gain, 0.0f);
    Run(host::AudioSystem::kMusicFade / 2.0f);
    EXPECT_GT(Voice("RunMusic")->gain, 0.0f);
    // The history holds the gain the new music is heading for, while the voice holds the gain of
    // the moment. Half way through the fade the voice is above 0 and below that target.
    EXPECT_LT(Voice("RunMusic")->gain, rec().LastStarted()->gain) << "still fading in";
    EXPECT_LT(Voice("MenuMusic")->gain, full);
    Run(0.5f);
    EXPECT_FALSE(Audio::IsPlaying("MenuMusic"));
    EXPECT_FLOAT_EQ(Voice("RunMusic")->gain, rec().LastStarted()->gain);
    EXPECT_TRUE(Voice("RunMusic")->music);
    EXPECT_TRUE(Voice("RunMusic")->loop);

    Audio::StopMusic();
    // The current name is cleared at once, while the voice still takes its time to fade. Thus the
    // later PlayMusic of the same name is a new start.
    EXPECT_TRUE(audio.currentMusic().empty());
    Run(0.5f);
    EXPECT_FALSE(Audio::IsPlaying("RunMusic"));
    EXPECT_TRUE(Audio::PlayMusic("RunMusic"));  // and back on
}

// A looping effect belongs to its scene: the run's rain must not go on in the menu.
TEST_F(AudioTest, SceneChangeEndsLoopingEffectsOnly) {
    // Empty scene builders will do; what matters is the change from one scene to another.
    rt.RegisterScene("Run", 1, [](host::Runtime&) {});
    rt.RegisterScene("Menu", 2, [](host::Runtime&) {});
    rt.LoadScene("Run");
    Audio::Play("Rain");
    Audio::Play("Crash");
    Audio::PlayMusic("RunMusic");
    rt.LoadScene("Menu");
    // Half a second leaves time for the change to take effect and still lies within Crash's 1
    // second, so a one-shot that is gone would have been cut off.
    Run(0.5f);
    EXPECT_FALSE(Audio::IsPlaying("Rain"));
    EXPECT_TRUE(Audio::IsPlaying("Crash"));
    EXPECT_TRUE(Audio::IsPlaying("RunMusic"));
}

TEST_F(AudioTest, NewBackendTakesOverLoopsAndMusic) {
    Audio::PlayMusic("MenuMusic");
    Audio::Play("Rain");
    Audio::Play("Crash");
    host::GameObject* bus = host::NewObject("Bus");
    auto* engine = bus->AddComponent<AudioSource>();
    engine->clip = "Engine";
    engine->loop = true;
    engine->Play();

    // The old backend goes with its voices, so whatever should go on has to be started again on
    // the new one: music, looping effects and playing sources. Crash is a one-shot and is not
    // repeated from its beginning.
    audio.SetBackend(std::make_unique<RecordingBackend>());
    ASSERT_NE(audio.recording(), nullptr);
    EXPECT_TRUE(Audio::IsPlaying("MenuMusic"));
    EXPECT_TRUE(Audio::IsPlaying("Rain"));
    EXPECT_FALSE(Audio::IsPlaying("Crash"));
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_EQ(audio.currentMusic(), "MenuMusic");
    // Stopping after the swap shows that the system still controls the music voice it moved over.
    Audio::StopMusic();
    Run(0.5f);
    EXPECT_FALSE(Audio::IsPlaying("MenuMusic"));
}

// ---------------------------------------------------------------- audio sources

TEST_F(AudioTest, SourceVolumePitchAndMuteReachTheBackendEachFrame) {
    host::GameObject* bus = host::NewObject("Bus");
    auto* engine = bus->AddComponent<AudioSource>();
    engine->clip = "Engine";
    engine->loop = true;
    engine->volume = 0.6f;
    engine->Play();
    ASSERT_TRUE(engine->isPlaying());
    // The first gain is right at once, without a step. Later changes to the fields are read after
    // one.
    EXPECT_FLOAT_EQ(Voice("Engine")->gain, 0.6f);
    EXPECT_TRUE(Voice("Engine")->source);

    // the bus moves the pitch a little every frame
    for (int i = 1; i <= 30; ++i) {
        engine->pitch = 1.0f + 0.02f * static_cast<float>(i);
        rt.Step(kFrame);
        ASSERT_FLOAT_EQ(Voice("Engine")->pitch, engine->pitch) << i;
    }
    // Volume 0 and mute silence the voice without ending it: it is still found in the backend and
    // comes back with 0.6 below.
    engine->volume = 0.0f;
    rt.Step(kFrame);
    EXPECT_FLOAT_EQ(Voice("Engine")->gain, 0.0f);
    engine->volume = 0.6f;
    engine->mute = true;
    rt.Step(kFrame);
    EXPECT_FLOAT_EQ(Voice("Engine")->gain, 0.0f);
    engine->mute = false;
    engine->pitch = 9.0f;  // held to the playable range
    rt.Step(kFrame);
    EXPECT_FLOAT_EQ(Voice("Engine")->gain, 0.6f);
    EXPECT_FLOAT_EQ(Voice("Engine")->pitch, 3.0f);

    engine->Stop();
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_FALSE(Audio::IsPlaying("Engine"));
}

TEST_F(AudioTest, SourceFollowsItsObjectsLife) {
    host::GameObject* kids = host::NewObject("Kids");
    // Inactive before the source is added, so clip and loop can be set before anything starts.
    kids->SetActive(false);
    auto* voice = kids->AddComponent<AudioSource>();
    voice->clip = "Wait";
    voice->loop = true;
    voice->playOnAwake = true;
    EXPECT_FALSE(Audio::IsPlaying("Wait"));
    voice->Play();  // an inactive source does not play
    EXPECT_FALSE(voice->isPlaying());

    kids->SetActive(true);  // plays on becoming active
    EXPECT_TRUE(voice->isPlaying());
    kids->SetActive(false);
    EXPECT_FALSE(Audio::IsPlaying("Wait"));
    // Becoming active again starts a new voice instead of resuming the old one, hence two starts
    // in total.
    kids->SetActive(true);
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_EQ(rec().CountStarted("Wait"), 2);

    // the group switches to its disappointed sound, once, not looping
    voice->clip = "Sad";
    voice->loop = false;
    // A source has one voice: playing the new clip ends the looping Wait.
    voice->Play();
    EXPECT_FALSE(Audio::IsPlaying("Wait"));
    EXPECT_TRUE(voice->isPlaying());
    Run(1.1f);
    EXPECT_FALSE(voice->isPlaying());

    voice->clip = "Wait";
    voice->loop = true;
    voice->Play();
    rt.Step(kFrame);
    host::Destroy(kids);
    // Destroy is followed by a step before the check, unlike the DestroyImmediate used elsewhere.
    // The voice has to go with the object, or Wait would loop with no source left to stop it.
    rt.Step(kFrame);
    EXPECT_FALSE(Audio::IsPlaying("Wait"));
    EXPECT_EQ(audio.VoiceCount(), 0u);
}

TEST_F(AudioTest, SourcesAreNotMutedWithTheEffects) {
    host::GameObject* bus = host::NewObject("Bus");
    auto* engine = bus->AddComponent<AudioSource>();
    engine->clip = "Engine";
    engine->loop = true;
    engine->Play();
    Audio::MuteAllSfx();
    rt.Step(kFrame);
    // MuteAllSfx covers effects started through Audio::Play. A source has its own mute field and
    // keeps its gain of 1 here.
    EXPECT_FLOAT_EQ(Voice("Engine")->gain, 1.0f);
}

TEST_F(AudioTest, CopiesOfATemplatePlayTheirOwnVoice) {
    host::GameObject* tmpl = rt.CreateTemplate("KidGroup");
    auto* src = tmpl->AddComponent<AudioSource>();
    src->clip = "Wait";
    src->loop = true;
    EXPECT_FALSE(Audio::IsPlaying("Wait"));  // a template never plays

    host::GameObject* a = host::Instantiate(*tmpl);
    host::GameObject* b = host::Instantiate(*tmpl);
    // The copies start by themselves, with no call to Play. Both voices carry the same item name,
    // so the components are asked rather than the backend.
    EXPECT_TRUE(a->GetComponent<AudioSource>()->isPlaying());
    EXPECT_TRUE(b->GetComponent<AudioSource>()->isPlaying());
    EXPECT_EQ(rec().CountStarted("Wait"), 2);
    // Ends the voice of this copy alone; stopping by the clip's name would have silenced the other
    // one as well.
    host::DestroyImmediate(a);
    EXPECT_TRUE(b->GetComponent<AudioSource>()->isPlaying());
    EXPECT_EQ(audio.VoiceCount(), 1u);
}

TEST_F(AudioTest, SourceWithUnknownClipIsLoggedOnceAndSilent) {
    host::GameObject* g = host::NewObject("G");
    auto* s = g->AddComponent<AudioSource>();
    s->clip = "Missing";
    s->Play();
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(WarningsContaining("\"Missing\""), 1u);
    // A step with a source that has no voice must pass without trouble.
    rt.Step(kFrame);
}

// ---------------------------------------------------------------- sound set

TEST(SoundSetTest, ParseKeepsGoodItemsAndNamesTheBadOnes) {
    std::vector<std::string> errors;
    const SoundSet set = SoundSet::Parse(R"({"items": [
        {"name": "A", "category": "UI", "length": 0.2, "volume": 0.5},
        {"name": "B", "category": "Music", "length": 8, "loop": true, "music": true},
        {"name": "NoLength", "category": "UI"},
        {"name": "TooLong", "category": "UI", "length": 1e9},
        {"name": 5, "category": "UI", "length": 1},
        {"category": "UI", "length": 1},
        {"name": "WrongTypes", "category": "UI", "length": 1, "volume": "loud", "loop": 1},
        7
    ]})",
                                         &errors);
    // Eight entries split into three kept and five errors. WrongTypes is among the kept: a bad
    // optional field falls back to its default without an error, while a bad name or length costs
    // the entry.
    ASSERT_EQ(set.items().size(), 3u);
    EXPECT_FLOAT_EQ(set.Find("A")->volume, 0.5f);
    EXPECT_TRUE(set.Find("B")->loop && set.Find("B")->music);
    EXPECT_FLOAT_EQ(set.Find("WrongTypes")->volume, 1.0f);
    EXPECT_FALSE(set.Find("WrongTypes")->loop);
    EXPECT_EQ(errors.size(), 5u);

    for (const char* bad : {"", "[]", "{\"items\": 3}", "{not json", "null"}) {
        // Cleared for each text, so that the count below is for this one alone. A text that is no
        // usable document gives an empty set and a single error.
        errors.clear();
        EXPECT_TRUE(SoundSet::Parse(bad, &errors).items().empty()) << bad;
        EXPECT_EQ(errors.size(), 1u) << bad;
    }
}

TEST(SoundSetTest, MissingSoundSetRunsSilentWithoutCrashing) {
    // This test stands outside the AudioTest fixture, so it turns the echo off and on by itself.
    Log::SetEcho(false);
    host::Runtime rt;
    // A null set is allowed: names are then simply unknown, and Play returns false.
    rt.audio().SetSoundSet(nullptr);
    EXPECT_FALSE(Audio::Play("BtnClick"));
    rt.Step(kFrame);
    Log::SetEcho(true);
}

}  // namespace
