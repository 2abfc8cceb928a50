/*
 * Checks how AudioManager turns stored switches, toggles and key presses into music, muting and
 * horn tunes. The runtime plays through a recording backend, so the tests read back what was
 * started instead of listening. Manager adds the component and a Step lets it start, while the
 * static ToggleSound and PlayParapap work without one. The toggles write the Sound and Music
 * prefs, which a later start reads again.
 */
#include "RuntimeFixture.h"

#include "host/Audio.h"
#include "host/AudioRecording.h"
#include "services/AudioManager.h"

#include <string>
#include <vector>

using servicestest::RuntimeTest;

namespace {

class AudioManagerTest : public RuntimeTest {
protected:
    host::RecordingBackend& rec() { return *rt->audio().recording(); }
    AudioManager* Manager(const std::string& music = "MenuMusic") {
        // musicID is set while the build scope is still open and before the first Step, after
        // which the scene music is heard.
        host::BuildScope build;
        auto* m = rt->CreateObject("AudioManager")->AddComponent<AudioManager>();
        m->musicID = music;
        return m;
    }
};

TEST_F(AudioManagerTest, HornTuneNamesHaveTwoDigitsForTheFirstNine) {
    // The number is the id plus one, padded to two digits: id 8 gives 09, id 9 gives 10.
    const std::vector<std::pair<int, std::string>> cases{
        {0, "Par_01"}, {8, "Par_09"}, {9, "Par_10"}, {10, "Par_11"}};
    for (const auto& [id, name] : cases) EXPECT_EQ(AudioManager::ParapapName(id), name) << id;
}

TEST_F(AudioManagerTest, PlayParapapPlaysTheTuneAndCutsOffTheOneSounding) {
    AudioManager::PlayParapap(8);
    ASSERT_NE(rec().LastStarted(), nullptr);
    EXPECT_EQ(rec().LastStarted()->name, "Par_09");
    EXPECT_EQ(rec().LastStarted()->item, "Par_9");  // the run's plain name is the same tune
    EXPECT_TRUE(host::Audio::IsPlaying("Par_9"));
    AudioManager::PlayParapap(0);
    rt->Step(0.01f);
    EXPECT_FALSE(host::Audio::IsPlaying("Par_9"));
    EXPECT_TRUE(host::Audio::IsPlaying("Par_1"));
    AudioManager::StopParapap();
    rt->Step(0.01f);
    EXPECT_FALSE(host::Audio::IsPlaying("Par_1"));
}

TEST_F(AudioManagerTest, FirstStartPlaysTheSceneMusicWithSoundOn) {
    Manager();
    rt->Step(0.02f);
    EXPECT_EQ(rt->audio().currentMusic(), "MenuMusic");
    EXPECT_FALSE(host::Audio::IsMuted());
}

TEST_F(AudioManagerTest, StartHonoursStoredSwitches) {
    prefs().SetInt("Music", 0);
    prefs().SetInt("Sound", 0);
    AudioManager* m = Manager();
    rt->Step(0.02f);
    EXPECT_EQ(rt->audio().currentMusic(), "");
    EXPECT_TRUE(host::Audio::IsMuted());
    EXPECT_EQ(AudioManager::Instance.get(), m);
}

TEST_F(AudioManagerTest, ToggleSoundRaisesBeforeStoringAndMutesEffects) {
    std::vector<std::pair<int, int>> seen;  // {raised, stored at that moment}
    AudioManager::onAudioToggle.Add(this, [&](int v) { seen.push_back({v, prefs().GetInt("Sound", 1)}); });
    AudioManager::ToggleSound();
    EXPECT_TRUE(host::Audio::IsMuted());
    EXPECT_EQ(prefs().GetInt("Sound", -1), 0);
    AudioManager::ToggleSound();
    EXPECT_FALSE(host::Audio::IsMuted());
    // In the first toggle 0 is raised while the store still reads 1 by default; in the second 1 is
    // raised while 0 is stored. A listener must therefore use the value it is passed, not the
    // pref.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
}

TEST_F(AudioManagerTest, ToggleMusicStartsAndStopsTheSceneMusic) {
    AudioManager* m = Manager("RunMusic");
    rt->Step(0.02f);
    m->ToggleMusic();
    EXPECT_EQ(prefs().GetInt("Music", -1), 0);
    EXPECT_EQ(rt->audio().currentMusic(), "");
    m->ToggleMusic();
    EXPECT_EQ(prefs().GetInt("Music", -1), 1);
    EXPECT_EQ(rt->audio().currentMusic(), "RunMusic");
}

TEST_F(AudioManagerTest, DeveloperKeysFlipTheSwitches) {
    Manager();
    rt->Step(0.02f);
    rt->input.PressKey("M");
    rt->input.PressKey("N");
    rt->Step(0.02f);
    EXPECT_EQ(prefs().GetInt("Sound", -1), 0);
    EXPECT_EQ(prefs().GetInt("Music", -1), 0);
    rt->Step(0.02f);  // held keys are not new presses
    // A second count of the held M would have turned Sound back to 1.
    EXPECT_EQ(prefs().GetInt("Sound", -1), 0);
}

TEST_F(AudioManagerTest, DamagedSwitchReadsAsOnAndTheToggleStoresAClean0) {
    // 5 is neither switch value; it counts as on, so the toggle goes to 0.
    prefs().SetInt("Sound", 5);
    EXPECT_TRUE(AudioManager::SoundOn());
    AudioManager::ToggleSound();
    EXPECT_EQ(prefs().GetInt("Sound", -1), 0);
}

}  // namespace
