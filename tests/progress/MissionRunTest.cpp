// The daily mission inside real runs of the run scene.
#include "world/RunFixture.h"

#include "host/DateTime.h"
#include "progress/MissionDashboard.h"
#include "progress/MissionManager.h"
#include "progress/UIDashBoard.h"
#include "driving/RunControls.h"
#include "scenes/RunScene.h"

namespace {

// Runs the mission in the fixture's run scene with simulated driving, where progress comes from
// the car's movement and not from events raised by hand. Mission statics are cleared before the
// base set-up and after the base tear-down, so no test passes its mission on to the next.
class MissionRunTest : public worldtest::RunFixture {
protected:
    void SetUp() override {
        MissionManager::ResetStatics();
        RunFixture::SetUp();
    }
    void TearDown() override {
        RunFixture::TearDown();
        MissionManager::ResetStatics();
    }
    void Start(eGameMode mode, const char* when) {
        MissionManager::ResetStatics();  // a fresh application start
        // The name contains the mode, so the cases of one test start under different names.
        StartRun(std::string("mission-") + ToString(mode), 9, mode, host::ParseDateTime(when));
        ASSERT_TRUE(MissionManager::Instance);
    }
    RunControls& controls() { return *RunControls::Find(); }
    // Drives for `seconds` in the rightmost lane, which carries oncoming traffic in TWO_WAY.
    void DriveInLane3(float seconds) {
        CarControl* car = PlayerController::Car();
        ASSERT_NE(car, nullptr);
        // Only x changes; height and position along the road stay as they are.
        car->transform().SetPosition({10.5f, car->transform().position().y, car->transform().position().z});
        controls().Hold("gas");
        // Time is simulated in frames of a sixtieth of a second, so 3 seconds are 180 steps
        // whatever the machine's speed.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) rt->Step(1.0f / 60.0f);
        controls().Release("gas");
    }
};

TEST_F(MissionRunTest, OppositeWayProgressOnlyInTwoWay) {
    struct Case {
        eGameMode mode;
        bool progresses;
    } cases[] = {{eGameMode::TWO_WAY, true}, {eGameMode::FUEL, false}, {eGameMode::RUSH, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.mode));
        Start(c.mode, "2026-03-02T10:00:00");  // Monday
        ASSERT_EQ(MissionManager::Type, eMissionType::TOTAL_OPPOSITE_WAY);
        // Tracking is on in all three modes, even where the mission cannot advance.
        EXPECT_TRUE(MissionManager::Tracking());
        std::vector<MissionDashboard*> panels;
        host::FindObjectsOfType(panels);
        ASSERT_EQ(panels.size(), 1u);
        EXPECT_EQ(panels[0]->desc->text, "Melawan Arah") << "the panel shows today's mission from the first frame";
        DriveInLane3(3.0f);
        // Proves that the car moved, so missing progress in FUEL and RUSH is not due to a car that
        // stood still.
        EXPECT_GT(ScoreManager::Distance(), 0.0f);
        EXPECT_EQ(MissionManager::PlayerProgress() > 0.0f, c.progresses) << MissionManager::PlayerProgress();
    }
}

TEST_F(MissionRunTest, DistanceShowsOnTheRunPanelWithTwoDecimals) {
    Start(eGameMode::RUSH, "2026-03-03T10:00:00");  // Tuesday: distance
    prefs().SetInt("Localization", 0);
    std::vector<MissionDashboard*> panels;
    host::FindObjectsOfType(panels);
    ASSERT_EQ(panels.size(), 1u);
    controls().Hold("gas");
    for (int i = 0; i < 120; ++i) rt->Step(1.0f / 60.0f);
    EXPECT_GT(MissionManager::PlayerProgress(), 0.0f);
    // The distance driven depends on the simulation, so the label is compared with the formatted
    // progress and not with a fixed text.
    EXPECT_EQ(panels[0]->progress->text, F2(MissionManager::PlayerProgress()));
    EXPECT_EQ(panels[0]->target->text, "80");
}

TEST_F(MissionRunTest, ARunLeftFromThePausePanelTakesItsConnectionsAlong) {
    Start(eGameMode::TWO_WAY, "2026-03-02T10:00:00");
    // Taken while the run is connected. After the reload the count may not exceed it, which would
    // mean that handlers of the abandoned run were left behind.
    const size_t gameOverHandlers = GameManager::OnGameOver.Count();
    DriveInLane3(1.0f);
    const float progress = MissionManager::PlayerProgress();
    ASSERT_GT(progress, 0.0f);
    controls().Tap("pause");
    controls().Tap("pause-garage");
    rt->Step(1.0f / 60.0f);  // the scene is loaded again (no garage in this build of the test)
    rt->Step(1.0f / 60.0f);
    // The reloaded scene may or may not be tracking. Either way at most one handler is allowed;
    // two would count each stretch twice.
    EXPECT_EQ(ScoreManager::onOpposite.Count(), MissionManager::Tracking() ? 1u : 0u);
    EXPECT_LE(GameManager::OnGameOver.Count(), gameOverHandlers);
    // No game over took place, so leaving the run must itself have stored the progress.
    EXPECT_EQ(prefs().GetFloat("MissionProgress", -1.0f), progress) << "what was driven counts";
    EXPECT_FALSE(MissionManager::Instance->isComplete);
}

}  // namespace
