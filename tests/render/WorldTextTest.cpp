// Labels in the 3D world (the close-overtake number over the bus) reach the screen: the
// run scene's own label, spawned by a real overtake, is listed for drawing above the bus.
#include "driving/DrivingFixture.h"
#include "common/GameStatics.h"
#include "driving/PlayerController.h"
#include "driving/UIManager.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Render.h"
#include "host/Runtime.h"
#include "host/Ui.h"
#include "render/UiRenderer.h"
#include "scenes/RunScene.h"
#include "scenes/TrafficBuilder.h"
#include "scenes/WorldBuilder.h"
#include "world/AIManager.h"
#include "world/SalipManager.h"

#include <gtest/gtest.h>

namespace {

// Runs the real run scene and calls the overtake trigger by hand, then reads the list of world
// labels to be drawn: empty before the overtake, one "+1" above the bus just after it, empty again
// once it has faded. The game statics are reset last in both set-up and tear-down, after the base
// fixture has done its part, so nothing is carried from one test to the next.
class WorldTextTest : public driving_test::DrivingTest {
protected:
    void SetUp() override {
        DrivingTest::SetUp();
        testcommon::ResetGameStatics();
    }
    void TearDown() override {
        DrivingTest::TearDown();
        testcommon::ResetGameStatics();
    }
};

TEST_F(WorldTextTest, TheOvertakeNumberIsListedForDrawingAboveTheBus) {
    // Stored before the scene loads, so they are already in place when its objects first run.
    for (const char* key : {"FinishTut", "FinishTimerTut", "FinishTwoTut"}) rt->prefs().SetInt(key, 1);
    scenes::RegisterRunScene(*rt);
    rt->LoadScene(scenes::kRunSceneBuildIndex);
    rt->Step(1.0f / 60.0f);
    const glm::vec2 screen(1280.0f, 720.0f);
    EXPECT_TRUE(render::WorldTextItems(*rt, screen).empty()) << "the screen's own labels are not world labels";

    AIManager::Instance->cdValue = 0.0f;
    CarControl* passed = AIManager::Instance->Spawn(1, 0);
    ASSERT_NE(passed, nullptr);
    PlayerController::Car()->speed = 80.0f;
    // Called directly with the spawned car's collider, so the test need not drive the bus past it.
    SalipManager::Instance->OnTriggerExit(*passed->GetComponent<host::BoxCollider>());
    rt->Step(1.0f / 60.0f);

    const std::vector<host::UiDrawItem> items = render::WorldTextItems(*rt, screen);
    // Fatal on failure, because items[0] is read below.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text->text, "+1");
    const glm::vec3 bus = host::Camera::main()->WorldToScreenPoint(PlayerController::Car()->transform().position(), screen);
    const glm::vec2 at = items[0].frame.Center();
    EXPECT_NEAR(at.x, bus.x, 40.0f) << "over the bus";
    // Screen y grows upwards here, so above means a larger y.
    EXPECT_GT(at.y, bus.y + 50.0f) << "above it";
    const float em = static_cast<float>(items[0].text->fontSize) * items[0].scale;
    EXPECT_GT(em, 20.0f) << "big enough to read";
    EXPECT_LT(em, 120.0f);

    // it rises and is gone after about 1.4 s
    for (int i = 0; i < 120; ++i) rt->Step(1.0f / 60.0f);
    // 120 steps of 1/60 s make 2 s, about 0.6 s more than the label lasts.
    EXPECT_TRUE(render::WorldTextItems(*rt, screen).empty());
}

}  // namespace
