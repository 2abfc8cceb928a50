// The debug overlay in every scene: F3 shows the frame rate and the latest lines of the
// game's own log in the splash, the garage and the run, and it stays on across a scene
// change until F3 again.
#include "MenuFixture.h"

#include "host/Log.h"
#include "host/UiWidgets.h"
#include "scenes/SplashScene.h"
#include "services/MiscManager.h"

#include <string>

using namespace menu_test;

namespace {

class DebugOverlaySceneTest : public MenuTest {
protected:
    std::string LogText() {
        host::GameObject* g = Find("DebugLog");
        auto* t = g ? g->GetComponentInChildren<host::Text>(true) : nullptr;
        return t ? t->text : "";
    }
};

TEST_F(DebugOverlaySceneTest, F3ShowsTheRateAndTheGamesLogInEveryScene) {
    scenes::RegisterScenes(*rt);
    rt->LoadScene(scenes::kSplashSceneName);
    Frames(2);
    EXPECT_FALSE(Shown("FPSLabel"));
    Key("F3");
    EXPECT_EQ(rt->activeScene().name(), scenes::kSplashSceneName) << "F3 does not skip the splash";
    EXPECT_TRUE(Shown("FPSLabel"));

    Open();
    EXPECT_TRUE(Shown("FPSLabel")) << "the overlay stays on in the next scene";
    Tap("gift");  // the gift pays and the garage logs the coins
    host::Log::Info("Save");
    Frames(1);
    EXPECT_NE(LogText().find("\nSave"), std::string::npos) << LogText();
    Key("F3");
    EXPECT_FALSE(Shown("FPSLabel"));
    Key("F3");
    EXPECT_NE(LogText().find("\nSave"), std::string::npos) << "lines logged before show when it opens";

    Tap("garage-play");
    ASSERT_EQ(rt->activeScene().name(), scenes::kRunSceneName);
    Frames(2);
    EXPECT_TRUE(Shown("FPSLabel"));
    EXPECT_TRUE(Shown("TrafficCount"));
    MiscManager::ResetStatics();
}

}  // namespace
