/*
 * Runs the real backend without a sound card, first directly and then beneath the host's audio
 * calls. The driver is chosen during static initialization, before a test can touch the library,
 * and the log is cleared for each test so that counts of its lines start from zero. Tests start
 * voices, keep the returned ids and ask whether they still play. Fades advance by the seconds
 * handed to Update, so a test reaches their end by calling it and not by waiting.
 */
#include "audio/OpenAlBackend.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/Audio.h"
#include "host/AudioRecording.h"
#include "host/Log.h"
#include "host/Runtime.h"

using host::Log;

namespace {

// OpenAL Soft's output-less driver stands in for a sound card on machines without one, so
// the real backend runs here too. Set before the library's first use; a driver chosen in
// the environment wins.
const bool kNullDriver = (setenv("ALSOFT_DRIVERS", "null", 0), true);

size_t LinesContaining(const std::string& fragment) {
    size_t n = 0;
    // Each comparison adds 0 or 1, so a line counts once even if it holds the fragment twice.
    for (const host::LogLine& l : Log::Lines()) n += l.text.find(fragment) != std::string::npos;
    return n;
}

host::VoiceRequest Request(const host::SoundSet& set, const char* name, bool loop = false) {
    host::VoiceRequest r;
    r.item = set.Find(name);
    // The name asked for is kept beside the item found, as the two can differ: Par_01 and Par_1
    // lead to the same sound.
    r.asked = name;
    r.loop = loop;
    return r;
}

class OpenAlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kNullDriver);
        Log::SetEcho(false);
        Log::Clear();
    }
    // The echo setting is shared by the whole process, so it is put back for the tests that
    // follow.
    void TearDown() override { Log::SetEcho(true); }
    const host::SoundSet& set = *host::SoundSet::Default();
};

TEST_F(OpenAlBackendTest, NoDeviceRunsSilentAndSaysSoOnce) {
    // Starts as true so that the false expected below must have been written by the backend.
    bool opened = true;
    auto backend = audio::CreateOpenAlBackend(set, "no such sound device", &opened);
    ASSERT_NE(backend, nullptr);
    EXPECT_FALSE(opened);
    EXPECT_EQ(LinesContaining("runs silent"), 1u);
    EXPECT_EQ(Log::Lines().size(), 1u);

    // the game goes on: voices start, fade and end as if heard
    const host::VoiceId horn = backend->Start(Request(set, "Par_1"));
    const host::VoiceId rain = backend->Start(Request(set, "Rain", true));
    EXPECT_TRUE(backend->IsPlaying(horn));
    backend->Stop(rain, 0.2f);
    // Twenty steps of 0.02 make 0.4 seconds: past the rain's 0.2 second fade, but not yet past the
    // horn's own length.
    for (int i = 0; i < 20; ++i) backend->Update(0.02f);
    EXPECT_TRUE(backend->IsPlaying(horn));
    EXPECT_FALSE(backend->IsPlaying(rain));
    // Another 150 steps bring the total to 3.4 seconds, by which time the horn must have ended by
    // itself even with no device.
    for (int i = 0; i < 150; ++i) backend->Update(0.02f);
    EXPECT_FALSE(backend->IsPlaying(horn));
    EXPECT_EQ(LinesContaining("runs silent"), 1u);
}

TEST_F(OpenAlBackendTest, PlaysStopsAndFadesVoices) {
    bool opened = false;
    auto backend = audio::CreateOpenAlBackend(set, nullptr, &opened);
    ASSERT_TRUE(opened) << "OpenAL Soft's null driver is missing";
    EXPECT_EQ(LinesContaining("OpenAL on"), 1u);

    const host::VoiceId click = backend->Start(Request(set, "BtnClick"));
    const host::VoiceId engine = backend->Start(Request(set, "Engine", true));
    const host::VoiceId brake = backend->Start(Request(set, "Brake"));
    ASSERT_NE(click, 0u);
    ASSERT_NE(engine, 0u);
    EXPECT_NE(click, engine);
    EXPECT_TRUE(backend->IsPlaying(engine));
    backend->SetPitch(engine, 0.0f);  // a bus standing still: held silent, no error
    backend->SetPitch(engine, 1.6f);
    backend->SetGain(engine, 0.6f);
    // A fade of zero ends the voice at once, without an Update in between.
    backend->Stop(click, 0.0f);
    EXPECT_FALSE(backend->IsPlaying(click));

    backend->Stop(brake, 0.5f);
    // The first 0.3 seconds leave the voice inside its 0.5 second fade, still counted as playing;
    // the second bring it to 0.6 and end it.
    backend->Update(0.3f);
    EXPECT_TRUE(backend->IsPlaying(brake));
    backend->Update(0.3f);
    EXPECT_FALSE(backend->IsPlaying(brake));
    EXPECT_TRUE(backend->IsPlaying(engine));
    // Zero is not a valid voice id, and 9999 was not handed out here. Both must be answered as not
    // playing.
    EXPECT_FALSE(backend->IsPlaying(0));
    EXPECT_FALSE(backend->IsPlaying(9999));
}

TEST_F(OpenAlBackendTest, ManyVoicesAtOnceCutOffTheOldestEffect) {
    auto backend = audio::CreateOpenAlBackend(set, nullptr);
    const host::VoiceId music = backend->Start(Request(set, "MenuMusic", true));
    std::vector<host::VoiceId> clicks;
    // The music starts first and is thus the oldest voice of all. When the hundred effects use up
    // the room, the first of them has to give way and not the music.
    for (int i = 0; i < 100; ++i) clicks.push_back(backend->Start(Request(set, "Crash")));
    EXPECT_NE(clicks.back(), 0u);
    EXPECT_TRUE(backend->IsPlaying(clicks.back()));
    EXPECT_FALSE(backend->IsPlaying(clicks.front()));
    EXPECT_TRUE(backend->IsPlaying(music));  // loops are never taken
}

TEST_F(OpenAlBackendTest, TheToolkitPlaysThroughIt) {
    host::Runtime rt;
    host::AudioSystem& audio = rt.audio();
    audio.SetBackend(audio::CreateOpenAlBackend(audio.soundSet()));
    // A null recording shows that the new backend has taken the place of one that records.
    EXPECT_EQ(audio.recording(), nullptr);
    EXPECT_TRUE(host::Audio::PlayMusic("MenuMusic"));
    // Started by the garage's name and checked below by the plain one, so both names must lead to
    // the same voice.
    EXPECT_TRUE(host::Audio::Play("Par_01"));
    host::Audio::StopCategory("Parapap");
    rt.Step(1.0f / 60.0f);
    EXPECT_FALSE(host::Audio::IsPlaying("Par_1"));
    EXPECT_TRUE(host::Audio::IsPlaying("MenuMusic"));
}

}  // namespace
