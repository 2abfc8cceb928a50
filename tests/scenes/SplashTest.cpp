// The splash preloads the garage and lets it take over only when told.
#include "MenuFixture.h"

#include "progress/SplashManager.h"
#include "scenes/SplashScene.h"

using namespace menu_test;

namespace {

// Starts the splash with the real scenes registered and watches when the preloaded garage becomes
// the active scene. Start must run first, as it fills `splash`; the tests read that pointer only
// while the splash is still active.
class SplashTest : public MenuTest {
protected:
    void Start() {
        scenes::RegisterScenes(*rt);
        rt->LoadScene(scenes::kSplashSceneBuildIndex);
        Frames(1);
        splash = FindObjectOfType<SplashManager>();
        ASSERT_NE(splash, nullptr);
    }
    template <class T>
    T* FindObjectOfType() {
        host::Runtime::Current();
        return host::FindObjectOfType<T>();
    }
    SplashManager* splash = nullptr;
};

TEST_F(SplashTest, TheGarageWaitsForLoadSceneHoweverFastItLoaded) {
    Start();
    ASSERT_TRUE(splash->asyncLoad);
    EXPECT_FALSE(splash->asyncLoad->allowSceneActivation);
    Seconds(1.0f);
    EXPECT_EQ(rt->activeScene().name(), scenes::kSplashSceneName) << "the animation is still playing";
    // A load that may not activate stops at 0.9, as in Unity, so this value means ready and
    // waiting.
    EXPECT_FLOAT_EQ(splash->Progress(), 0.9f) << "loaded, held back";
    Seconds(1.0f);
    EXPECT_EQ(rt->activeScene().name(), scenes::kMenuSceneName) << "its end lets the garage in";
    EXPECT_NE(UIMenuManager::Instance.get(), nullptr);
}

TEST_F(SplashTest, ATapOrAKeySkipsTheWait) {
    for (const bool key : {false, true}) {
        SCOPED_TRACE(key ? "key" : "tap");
        // Without a new runtime the second round would begin with the garage already active.
        Restart();
        Start();
        if (key) {
            rt->input.PressKey("Space");
            // Tap steps a frame by itself; this one keeps both ways equally long.
            Frames(1);
        } else {
            Tap("splash-skip");
        }
        Frames(1);
        EXPECT_EQ(rt->activeScene().name(), scenes::kMenuSceneName);
    }
}

}  // namespace
