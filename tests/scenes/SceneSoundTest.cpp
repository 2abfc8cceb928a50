// Sound in every scene: the splash and the garage play "MenuMusic", the run "RunMusic", the
// music crossfades at a scene change, and the settings switches and the keys M and N work
// and show their state wherever the player is.
#include "MenuFixture.h"

#include "host/Audio.h"
#include "host/AudioRecording.h"
#include "host/UiWidgets.h"
#include "scenes/RunScene.h"
#include "scenes/SplashScene.h"

#include <string>

using namespace menu_test;

namespace {

// Drives the scenes with taps and key presses, then compares what the player would see and hear
// with what was stored. A switch is checked through its saved preference, the sprite on its button
// and either the mute flag or the name of the current music. That name is a single value, so it
// cannot show two tracks overlapping. The crossfade test therefore looks up each track in the
// recording backend, where the outgoing and incoming items can sound together with their own
// gains.
class SceneSoundTest : public MenuTest {
protected:
    std::string Music() { return rt->audio().currentMusic(); }
    // Gives an empty string when the button, its "Picture" child or the image is missing, so a
    // lost widget fails the comparison with a sprite name instead of crashing the test.
    std::string Picture(const std::string& button) {
        host::GameObject* b = Find(button);
        host::GameObject* p = b ? b->Find("Picture") : nullptr;
        auto* i = p ? p->GetComponent<host::Image>() : nullptr;
        return i ? i->sprite : "";
    }
    const host::RecordingBackend::Playing* Sounding(const char* item) { return audio().FindPlaying(item); }
};

TEST_F(SceneSoundTest, TheGaragesSwitchesStoreAndShowTheirStateAndStopAndStartItsMusic) {
    Open();
    EXPECT_EQ(Music(), "MenuMusic");
    Tap("garage-settings");
    EXPECT_EQ(Picture("settings-music"), "music");
    Tap("settings-music");
    // The fallback of -1 is neither on nor off, so a switch that stored nothing fails here.
    EXPECT_EQ(prefs().GetInt("Music", -1), 0);
    EXPECT_EQ(Picture("settings-music"), "music-off");
    EXPECT_EQ(Music(), "");
    Tap("settings-music");
    EXPECT_EQ(prefs().GetInt("Music", -1), 1);
    EXPECT_EQ(Picture("settings-music"), "music");
    EXPECT_EQ(Music(), "MenuMusic");

    Tap("settings-sound");
    EXPECT_EQ(prefs().GetInt("Sound", -1), 0);
    EXPECT_TRUE(host::Audio::IsMuted());
    EXPECT_EQ(Picture("settings-sound"), "sound-off");
    Tap("settings-sound");
    EXPECT_FALSE(host::Audio::IsMuted());
    EXPECT_EQ(Picture("settings-sound"), "sound");
}

TEST_F(SceneSoundTest, MAndNWorkInEverySceneAndTheOpenPanelFollowsThem) {
    // the splash
    scenes::RegisterScenes(*rt);
    rt->LoadScene(scenes::kSplashSceneName);
    Frames(2);
    EXPECT_EQ(Music(), "MenuMusic") << "the garage's music starts with the splash";
    Key("N");
    EXPECT_EQ(prefs().GetInt("Music", -1), 0);
    EXPECT_EQ(Music(), "");
    Key("N");
    EXPECT_EQ(Music(), "MenuMusic");

    // the garage, with its settings open
    Open();
    Tap("garage-settings");
    Key("N");
    EXPECT_EQ(prefs().GetInt("Music", -1), 0);
    Frames(1);
    EXPECT_EQ(Picture("settings-music"), "music-off") << "the open panel shows the key's change";
    Key("M");
    EXPECT_EQ(prefs().GetInt("Sound", -1), 0);
    EXPECT_EQ(Picture("settings-sound"), "sound-off");
    // Each key toggles, so a second press of both turns sound and music on again; the run below
    // expects to hear its music from the start.
    Key("M");
    Key("N");
    Tap("settings-close");

    // the run
    Tap("garage-play");
    ASSERT_EQ(rt->activeScene().name(), scenes::kRunSceneName);
    Frames(2);
    EXPECT_EQ(Music(), "RunMusic");
    Key("N");
    EXPECT_EQ(prefs().GetInt("Music", -1), 0);
    EXPECT_EQ(Music(), "");
    Key("M");
    EXPECT_TRUE(host::Audio::IsMuted());
}

TEST_F(SceneSoundTest, TheMusicCrossfadesFromTheGarageToTheRunAndBack) {
    Open();
    Tap("garage-play");
    ASSERT_EQ(rt->activeScene().name(), scenes::kRunSceneName);
    // Few enough frames to land inside the fade, while both tracks still sound.
    Frames(3);
    const auto* menu = Sounding("MenuMusic");
    const auto* run = Sounding("RunMusic");
    // Asserted rather than expected, because both pointers are dereferenced below.
    ASSERT_NE(menu, nullptr) << "the garage's music fades out";
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(menu->fading);
    EXPECT_GT(run->gain, 0.0f);
    EXPECT_LT(run->gain, 1.0f) << "the run's music fades in";
    Seconds(0.6f);
    // Looked up afresh, since the entries found during the fade may be gone by now.
    EXPECT_EQ(Sounding("MenuMusic"), nullptr);
    ASSERT_NE(Sounding("RunMusic"), nullptr);
    // The loop keeps the gain of the last "RunMusic" start; with none recorded it stays 0 and the
    // check after it fails.
    float full = 0.0f;  // the item's own volume, asked for at its start
    for (const auto& started : audio().history())
        if (started.item == "RunMusic") full = started.gain;
    EXPECT_GT(full, 0.0f);
    EXPECT_FLOAT_EQ(Sounding("RunMusic")->gain, full) << "faded in to its full volume";

    Tap("pause");
    Frames(2);
    Tap("pause-garage");
    ASSERT_EQ(rt->activeScene().name(), scenes::kMenuSceneName);
    Seconds(0.6f);
    EXPECT_EQ(Music(), "MenuMusic") << "the run's music does not carry on into the garage";
    EXPECT_EQ(Sounding("RunMusic"), nullptr);
}

}  // namespace
