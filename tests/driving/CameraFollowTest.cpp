/*
 * Checks the camera rig in small scenes built by hand: which view it shows, how the choice is
 * stored and how it trails the bus. Build lays out the bus and the rig; the tests then run frames
 * for the start-up choice of view, or physics steps for the following. The view number travels
 * through the "Cam" preference, and the static game state decides whether the rig moves. A test
 * that moves the bus runs one physics step first, because the rig measures its distance to the bus
 * in that step.
 */
#include "DrivingFixture.h"

#include "driving/CameraFollow.h"
#include "host/UiWidgets.h"

using namespace driving_test;

namespace {

class CameraFollowTest : public DrivingTest {
protected:
    // A bus at `busAt`, a rig at `rigAt` with three views (the last is the cabin).
    void Build(glm::vec3 busAt = {-3.5f, 0.0f, 0.0f}, glm::vec3 rigAt = {-3.5f, 5.0f, -20.0f}, float speed = 5.0f) {
        host::BuildScope build;
        bus = rt->CreateObject("Bus");
        bus->transform().localPosition = busAt;
        car = bus->AddComponent<CarControl>();
        car->changeGearLimit = {1000.0f};
        car->handling = {0.1f};
        // A single gear: index 0 is both the lowest and the top one, so each table needs just one
        // entry.
        car->totalGears = 0;
        bus->AddComponent<PlayerController>();
        host::GameObject* r = rt->CreateObject("Rig");
        r->transform().localPosition = rigAt;
        rig = r->AddComponent<CameraFollow>();
        rig->speed = speed;
        // The order fixes the numbers used below: 0 is Behind, 1 High and 2 Cabin. Each view
        // starts hidden, so one found shown was switched on by the rig.
        for (const char* name : {"Behind", "High", "Cabin"}) {
            host::GameObject* v = rt->CreateObject(name, r);
            v->SetActive(false);
            rig->cam.emplace_back(v);
        }
        wheel = rt->CreateObject("SteeringWheel", rig->cam[2].get());
        wheel->SetActive(false);
        notice = rt->CreateObject("CabinNotice");
        rig->cabinSteer = wheel;
        rig->cabinNotif = notice;
        rig->camID = rt->CreateObject("CamLabel")->AddComponent<host::Text>();
    }
    // Own flags in the order of rig->cam, so a single comparison also catches a second view left
    // on.
    std::vector<bool> Shown() const {
        std::vector<bool> out;
        for (const auto& v : rig->cam) out.push_back(v->activeSelf());
        return out;
    }

    host::GameObject* bus = nullptr;
    CarControl* car = nullptr;
    CameraFollow* rig = nullptr;
    host::GameObject* wheel = nullptr;
    host::GameObject* notice = nullptr;
};

TEST_F(CameraFollowTest, StartShowsTheStoredView) {
    // 3 is one past the last view and -1 lies before the first; both fall back to view 0. The
    // label counts from one, so stored 2 reads "3".
    struct Case {
        int stored;
        int shown;
        bool wheelShown;
    } cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, true}, {3, 0, false}, {-1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs().SetInt("Cam", c.stored);
        Build();
        Frames(1);
        std::vector<bool> expect(3, false);
        expect[static_cast<size_t>(c.shown)] = true;
        EXPECT_EQ(Shown(), expect);
        EXPECT_EQ(rig->ActiveIndex(), c.shown);
        EXPECT_EQ(rig->camID->text, std::to_string(c.shown + 1));
        EXPECT_EQ(wheel->activeSelf(), c.wheelShown);
        // Both go before the next case builds its own, so there is one rig and one bus at a time.
        host::DestroyImmediate(rig->gameObject());
        host::DestroyImmediate(bus);
    }
}

TEST_F(CameraFollowTest, CameraButtonCyclesTheViewsAndStoresTheChoice) {
    prefs().SetInt("Cam", 2);
    Build();
    Frames(1);
    // Shown by hand, so that the switch away from the cabin has something to hide. That switch
    // also wraps, from view 2 to view 0.
    notice->SetActive(true);
    rig->ToggleCam();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(rig->camID->text, "1");
    EXPECT_EQ(prefs().GetInt("Cam", -1), 0);
    EXPECT_FALSE(wheel->activeSelf());
    EXPECT_FALSE(notice->activeSelf());
    rig->ToggleCam();
    rig->ToggleCam();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(rig->camID->text, "3");
    EXPECT_TRUE(wheel->activeSelf());
    EXPECT_EQ(prefs().GetInt("Cam", -1), 2);
}

TEST_F(CameraFollowTest, RigKeepsTheDistanceTheSceneGaveIt) {
    Build({-3.5f, 0.0f, 0.0f}, {-3.5f, 5.0f, -20.0f}, 100.0f);  // Δt × speed ≥ 1: lands at once
    PhysicsStep();  // the first follow step takes the bus
    EXPECT_EQ(rig->offset[0], glm::vec3(0.0f, -5.0f, 20.0f));
    bus->transform().localPosition = {3.5f, 0.0f, 40.0f};
    PhysicsStep();
    // The offset is bus minus rig, (0, -5, 20), so the rig lands at the bus minus that: z = 40 -
    // 20 = 20 and y = 0 + 5.
    EXPECT_EQ(rig->transform().position(), glm::vec3(3.5f, 5.0f, 20.0f));
}

TEST_F(CameraFollowTest, RigFollowsWithASmoothedLag) {
    Build({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 5.0f);
    PhysicsStep();  // the first follow step takes the bus
    bus->transform().localPosition = {0.0f, 0.0f, 10.0f};
    PhysicsStep();  // t = 0.02 × 5 = 0.1 of the way
    EXPECT_NEAR(rig->transform().position().z, 1.0f, 1e-5f);
    // A tenth of what is left, not of the whole way: 1 + 0.1 × 9 = 1.9.
    PhysicsStep();
    EXPECT_NEAR(rig->transform().position().z, 1.9f, 1e-5f);
}

TEST_F(CameraFollowTest, LockedAxisStaysAtZero) {
    Build({-3.5f, 0.0f, 0.0f}, {-3.5f, 5.0f, -20.0f}, 100.0f);
    // The locked x goes to 0 itself, not to the -3.5 the rig was built at.
    rig->lockX = true;
    PhysicsStep();  // the first follow step takes the bus
    for (float x : {-10.5f, 3.5f, 10.5f}) {
        bus->transform().localPosition = {x, 0.0f, 50.0f + x};
        PhysicsStep();
        EXPECT_FLOAT_EQ(rig->transform().position().x, 0.0f);
        EXPECT_FLOAT_EQ(rig->transform().position().z, 50.0f + x - 20.0f) << "z keeps following";
    }
}

TEST_F(CameraFollowTest, PausedRigStandsStillAndFollowsAgainAfterGameOver) {
    Build({0.0f, 0.0f, 0.0f}, {0.0f, 5.0f, -20.0f}, 100.0f);
    PhysicsStep();  // the first follow step takes the bus
    UIManager::GameState = eGameState::STATE_PAUSE;
    bus->transform().localPosition = {0.0f, 0.0f, 30.0f};
    Seconds(0.5f);
    EXPECT_EQ(rig->transform().position(), glm::vec3(0.0f, 5.0f, -20.0f));
    // Of the two states only the pause holds the rig: now it catches up to z = 30 - 20 = 10.
    UIManager::GameState = eGameState::STATE_OVER;
    PhysicsStep();
    EXPECT_EQ(rig->transform().position(), glm::vec3(0.0f, 5.0f, 10.0f));
}

TEST_F(CameraFollowTest, WithoutABusTheRigStandsStill) {
    Build();
    Frames(1);
    host::DestroyImmediate(bus);
    // Sampled after the first frame and the removal, so the comparison covers just the time
    // without a bus.
    const glm::vec3 before = rig->transform().position();
    Seconds(0.5f);
    EXPECT_EQ(rig->transform().position(), before);
}

TEST_F(CameraFollowTest, CabinCamSwitchesTheControlsToTilt) {
    Build();
    UIManager* ui = nullptr;
    host::GameObject* sets[3];
    {
        host::BuildScope build;
        host::GameObject* hud = rt->CreateObject("HUD");
        ui = hud->AddComponent<UIManager>();
        for (int i = 0; i < 3; ++i) sets[i] = rt->CreateObject("Set" + std::to_string(i), hud);
        ui->touchInput = sets[0];
        ui->accelInput = sets[1];
        ui->wheelInput = sets[2];
    }
    Frames(1);
    EXPECT_TRUE(sets[0]->activeSelf());
    // No frame follows, so the call itself has to store the setting and swap the control sets; set
    // 1 is the tilt one.
    rig->CabinCam();
    EXPECT_EQ(prefs().GetInt("Steer", -1), 1);
    EXPECT_FALSE(sets[0]->activeSelf());
    EXPECT_TRUE(sets[1]->activeSelf());
    EXPECT_FALSE(sets[2]->activeSelf());
}

}  // namespace
