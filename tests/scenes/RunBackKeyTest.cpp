// The back key in the run scene: pause while driving, resume on the pause panel, the
// garage from the game-over panel.
#include "driving/DrivingFixture.h"

#include "driving/AndroidBackButtonHandler.h"
#include "scenes/SceneIds.h"

using namespace driving_test;

namespace {

class RunBackKeyTest : public DrivingTest {
protected:
    // Press and release both come before the single frame, so that one frame has to handle the
    // whole keystroke.
    void Back() {
        rt->input.PressKey(AndroidBackButtonHandler::kBackKey);
        rt->input.ReleaseKey(AndroidBackButtonHandler::kBackKey);
        Frames(1);
    }
    host::GameObject* Hud(const char* child) { return UIManager::Instance->gameObject()->Find(child); }
};

TEST_F(RunBackKeyTest, PausesResumesAndLeavesForTheGarageAfterTheRun) {
    // With the tutorials marked as played, the run starts directly in STATE_PLAYING.
    for (const char* key : {"FinishTut", "FinishTimerTut", "FinishTwoTut"}) prefs().SetInt(key, 1);
    std::string menuLoads;
    rt->RegisterScene(scenes::kMenuSceneName, scenes::kMenuSceneBuildIndex,
                      [&](host::Runtime&) { menuLoads += "Menu"; });
    scenes::RegisterRunScene(*rt);
    rt->LoadScene(scenes::kRunSceneBuildIndex);
    Frames(1);
    ASSERT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);

    Back();
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PAUSE);
    EXPECT_TRUE(Hud("PausePanel")->activeSelf());
    Back();
    EXPECT_FALSE(Hud("PausePanel")->activeSelf()) << "back on the pause panel resumes";
    Seconds(4.0f);  // the countdown
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);
    Back();
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PAUSE) << "and pauses again afterwards";
    // Pauses and resumes once more, so the run is not left on the pause panel when it is ended
    // below.
    Back();
    Seconds(4.0f);

    GameManager::GameOver();
    Frames(1);
    ASSERT_TRUE(Hud("GameOverPanel")->activeSelf());
    // The end of the run must not load the garage by itself; only the back key does.
    EXPECT_EQ(menuLoads, "");
    Back();
    EXPECT_EQ(menuLoads, "Menu");
    EXPECT_EQ(rt->activeScene().name(), scenes::kMenuSceneName);
}

}  // namespace
