// The sound switch during a run: the bus's engine and the kids' voices follow it at once,
// and the run scene plays its own music.
#include "world/RunFixture.h"

#include "host/Audio.h"
#include "host/AudioSource.h"
#include "services/AudioManager.h"
#include "world/KidGroup.h"
#include "world/KidManager.h"

namespace {

class AudioToggleRunTest : public worldtest::RunFixture {};

TEST_F(AudioToggleRunTest, EngineAndKidsFollowTheSwitchAndTheRunHasItsMusic) {
    StartRun("toggle", 5, eGameMode::FUEL);
    EXPECT_EQ(rt->audio().currentMusic(), "RunMusic");
    ASSERT_TRUE(PlayerController::_Instance);
    ASSERT_TRUE(KidManager::Instance);
    KidManager::Instance->SpawnKid();
    rt->Step(1.0f / 60.0f);
    ASSERT_FALSE(KidManager::Instance->groups.empty());
    host::AudioSource* engine = PlayerController::_Instance->GetComponent<host::AudioSource>();  // the engine
    host::AudioSource* voice = KidManager::Instance->groups.front()->audio.get();
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(engine->volume, 0.6f);
    EXPECT_FLOAT_EQ(voice->volume, 1.0f);

    rt->input.PressKey("M");  // the developer key, as a player at the keyboard would
    rt->Step(1.0f / 60.0f);
    EXPECT_EQ(prefs().GetInt("Sound", -1), 0);
    EXPECT_FLOAT_EQ(engine->volume, 0.0f);
    EXPECT_FLOAT_EQ(voice->volume, 0.0f);
    EXPECT_TRUE(host::Audio::IsMuted());

    AudioManager::ToggleSound();
    EXPECT_FLOAT_EQ(engine->volume, 0.6f);
    EXPECT_FLOAT_EQ(voice->volume, 1.0f);
}

TEST_F(AudioToggleRunTest, LeavingTheRunLeavesNoListenerBehind) {
    StartRun("leave", 6, eGameMode::RUSH);
    KidManager::Instance->SpawnKid();
    rt->Step(1.0f / 60.0f);
    ASSERT_TRUE(AudioManager::onAudioToggle.HasListeners());
    rt.reset();
    EXPECT_FALSE(AudioManager::onAudioToggle.HasListeners());
}

}  // namespace
