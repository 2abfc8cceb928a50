/*
 * Drives the run scene frame by frame through its own controls and checks the bus, the camera, the
 * pause panel, the head-up display, the road and the loader of the vehicle data. Most tests start
 * with the fixture's Load, then press controls, run frames, and read the outcome from the car, the
 * game's shared instances, the preferences and the recorded audio. Preferences such as "Mode",
 * "Cam" and "Steer" are written before Load where a test depends on them, because the scene takes
 * them up as it starts. A held control stays held until it is released, so the gas is still on
 * after ToTopSpeed returns.
 */
#include "driving/DrivingFixture.h"

#include "driving/BalancingLibrary.h"
#include "driving/CameraFollow.h"
#include "driving/RunControls.h"
#include "driving/SteeringWheel.h"
#include "driving/UIInput.h"
#include "driving/UIManager.h"
#include "host/Animator.h"
#include "host/Audio.h"
#include "host/AudioRecording.h"
#include "host/ControlPresser.h"
#include "host/Render.h"
#include "host/Ui.h"
#include "platform/DesktopControls.h"
#include "scenes/VehicleTuning.h"
#include "world/AIManager.h"
#include "world/FuelObject.h"

#include <set>
#include <utility>
#include <vector>

using namespace driving_test;

namespace {

// The accessors look up the car, the player and the controls on every call instead of keeping
// them, so they follow the scene when a test loads it again.
class RunSceneTest : public DrivingTest {
protected:
    // The run with every mode's tutorial already played.
    void Load() {
        for (const char* key : {"FinishTut", "FinishTimerTut", "FinishTwoTut"}) prefs().SetInt(key, 1);
        scenes::RegisterRunScene(*rt);
        rt->LoadScene(scenes::kRunSceneBuildIndex);
        Frames(1);
        ASSERT_EQ(rt->activeScene().name(), "Run");
        ASSERT_NE(PlayerController::Car(), nullptr);
        ASSERT_NE(RunControls::Find(), nullptr);
    }
    CarControl& car() { return *PlayerController::Car(); }
    PlayerController& player() { return *PlayerController::_Instance; }
    RunControls& controls() { return *RunControls::Find(); }
    float X() { return car().transform().position().x; }
    float Z() { return car().transform().position().z; }
    host::RecordingBackend& audio() { return *rt->audio().recording(); }
    // Drives with the gas held until the bus is at its top speed.
    void ToTopSpeed() {
        controls().Hold("gas");
        // Gives up after 30 seconds of 60 frames, so a bus that never gets there fails the check
        // below instead of looping for ever.
        for (int i = 0; i < 60 * 30 && car().speed < static_cast<float>(car().maxSpeed); ++i) Frames(1);
        ASSERT_FLOAT_EQ(car().speed, static_cast<float>(car().maxSpeed));
    }
};

TEST_F(RunSceneTest, GasTakesTheBusThroughEveryGearToItsTopSpeed) {
    Load();
    EXPECT_EQ(car().maxSpeed, 80) << "level 0 of the balancing tables";
    EXPECT_FLOAT_EQ(player().maxHealth, 3.0f);
    controls().Hold("gas");
    // Gets an entry only when the gear differs from the last one noted, so a skipped gear or a
    // drop back would both change the list.
    std::vector<int> gears{car().currentGear};
    int changes = 0;
    bool wasChanging = false;
    float top = 0.0f;
    for (int frame = 0; frame < 20 * 60; ++frame) {
        Frames(1);
        if (car().currentGear != gears.back()) gears.push_back(car().currentGear);
        // Counts the frame in which the flag rises, so a gear change that lasts many frames is
        // still one change.
        if (car().isChangeGear && !wasChanging) ++changes;
        wasChanging = car().isChangeGear;
        top = std::max(top, car().speed);
    }
    EXPECT_EQ(gears, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(changes, 4) << "every upshift, none at the top";
    // The highest speed seen and the final speed are both 80: the bus neither overshoots its limit
    // nor sags once it is there.
    EXPECT_FLOAT_EQ(top, 80.0f);
    EXPECT_FLOAT_EQ(car().speed, 80.0f);
    EXPECT_FLOAT_EQ(car().verticalInput, 1.0f);
    EXPECT_GT(Z(), 1000.0f);
    EXPECT_FLOAT_EQ(X(), -3.5f) << "no steering, no drift across";
    EXPECT_TRUE(audio().FindPlaying("Engine") != nullptr);
    EXPECT_GT(car().GetComponent<host::AudioSource>()->pitch, 0.5f);
}

// Every control the desktop's keys and pad press is one the run scene answers to: the key
// map and the scene's presser name the same controls.
TEST_F(RunSceneTest, EveryControlTheDesktopPressesIsOneTheRunAnswersTo) {
    Load();
    namespace control = platform::control;
    for (const std::string_view name : {control::Gas, control::Brake, control::Left, control::Right, control::Horn,
                                        control::SignalLeft, control::SignalRight, control::Hazard, control::Camera,
                                        control::Pause, control::Wheel})
        EXPECT_NE(controls().Widget(name), nullptr) << name;
    // the notice presses whichever banner is up, and nothing while none is
    EXPECT_EQ(controls().Widget(control::Notice), nullptr);
    // With the mission banner up, the general notice name must lead to the same widget as the
    // banner's own "mission-ok".
    UIManager::Instance->missionGO->SetActive(true);
    EXPECT_EQ(controls().Widget(control::Notice), controls().Widget("mission-ok"));
    // The cast gives null for a presser of another type, and Load has made sure that Find is not
    // null, so equality proves the type as well.
    EXPECT_EQ(RunControls::Find(), dynamic_cast<RunControls*>(host::FindControlPresser()))
        << "the devices and the scripts find the same presser";
}

// The head-up display's animations look as the game says: the drawing side reads only the
// look, so a state the scene did not describe would draw still.
TEST_F(RunSceneTest, TheHudsAnimationsCarryTheirLooks) {
    Load();
    host::Animator& bar = *player().healthAnim;
    host::Animator& indicator = *UIManager::Instance->barrelIndicatorAnim;
    EXPECT_EQ(indicator.currentMotion(), host::WidgetMotion::FadeOut) << "no barrel near at the start";
    // Leaves 0.5 from a full bar, whatever the maximum is: with 3 health, 2.5 is taken.
    player().ReduceHealth(player().maxHealth - 0.5f);
    EXPECT_EQ(bar.currentMotion(), host::WidgetMotion::RedPulse);
    player().RefillHealth(0.2f);
    EXPECT_EQ(bar.currentMotion(), host::WidgetMotion::GreenSwell);
    // Plays the state by name, so the look can be checked without waiting for a barrel to appear
    // on the road.
    indicator.Play(FuelObject::kIndicatorShowState);
    EXPECT_EQ(indicator.currentMotion(), host::WidgetMotion::Blink);
}

// Steering into the road's edge at top speed and then letting go, or weaving against it:
// each of these is one scrape with one "BorderCrash" and a steady slowdown, never a string
// of contacts beginning and ending as the bus's box turns with its steering.
TEST_F(RunSceneTest, ScrapingTheRailIsOneContactUntilTheBusSteersAway) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, const char*>> presses;  // seconds after the first touch: hold, or "" to let go
    } cases[] = {
        {"let go against it", {{0.3f, ""}}},
        {"let go and pressed again", {{0.2f, ""}, {0.6f, "left"}, {0.8f, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a newly loaded scene, so the contact and steering left by the one before
        // do not carry over.
        Load();
        ToTopSpeed();
        // Cleared before the steering starts, so the count further down includes the sound of the
        // first touch.
        audio().ClearHistory();
        controls().Hold("left");
        for (int i = 0; i < 180 && !car().IsCrash(); ++i) Frames(1);
        ASSERT_TRUE(car().IsCrash()) << "against the left separator";
        int begins = 0, ends = 0;
        // Starts as true because the first touch has already happened. Otherwise the first frame
        // would count it as a second beginning.
        bool was = true;
        float last = car().speed;
        bool steady = true;
        size_t next = 0;
        for (int frame = 0; frame < 120; ++frame) {
            const float t = static_cast<float>(frame) / 60.0f;
            // Takes at most one entry per frame. In the second case "left" is let go at frame 12
            // (0.2 s), held again at frame 36 (0.6 s) and let go at frame 48 (0.8 s).
            if (next < c.presses.size() && t >= c.presses[next].first) {
                controls().Release("left");
                if (*c.presses[next].second) controls().Hold(c.presses[next].second);
                ++next;
            }
            Frames(1);
            const bool now = car().IsCrash();
            // The two sums count changes, not frames: a beginning is contact now but not a frame
            // ago, an end is the reverse.
            begins += now && !was;
            ends += !now && was;
            // Judged only during contact, since the gas is still held and the bus may gain speed
            // once it is free. The small margin allows for float rounding.
            if (now) steady = steady && car().speed <= last + 1e-4f;
            was = now;
            last = car().speed;
        }
        // let go, the bus stays against it until its steering has settled straight
        EXPECT_EQ(begins, 0) << "never a second contact";
        // The contact may end once within these two seconds or outlast them; two ends would mean
        // it had begun again in between.
        EXPECT_LE(ends, 1);
        EXPECT_TRUE(steady) << "the slowdown holds while it lasts";
        EXPECT_LT(car().speed, 60.0f);
        EXPECT_EQ(audio().CountStarted("BorderCrash"), 1);
        controls().Release("left");
        controls().Hold("right");
        // Allows four seconds of steering right, and stops at the first frame without contact.
        for (int i = 0; i < 240 && car().IsCrash(); ++i) Frames(1);
        EXPECT_FALSE(car().IsCrash()) << "steering away ends it";
        controls().Release("right");
        // A further second free of the rail shows that the bus does not swing back into it once
        // the steering is let go.
        Seconds(1.0f);
        EXPECT_FALSE(car().IsCrash());
        EXPECT_EQ(audio().CountStarted("BorderCrash"), 1) << "and it does not begin again";
    }
}

// The head-up display and the controls fit every window shape from a portrait phone to
// 21:9 without one item covering another.
TEST_F(RunSceneTest, TheHudLaysOutWithoutOverlapsInEveryWindowShape) {
    prefs().SetInt("Mode", static_cast<int>(eGameMode::TWO_WAY));  // every figure shown
    Load();
    Frames(2);
    const char* named[] = {"ScorePanel", "ParapapPanel", "HighSpeedPanel", "OppositePanel", "HealthBarFrame",
                           "SpeedPanel", "PauseButton", "CameraButton", "HornButton", "SignalLeftButton",
                           "SignalRightButton", "HazardButton", "Left", "Right", "Gas", "Brake"};
    std::vector<host::GameObject*> items;
    for (const char* name : named) {
        host::GameObject* g = host::FindObject(name);
        ASSERT_NE(g, nullptr) << name;
        items.push_back(g);
    }
    EXPECT_EQ(host::FindObject("TrafficCount"), nullptr) << "the live-vehicle count is not for the player";
    for (const glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(720, 720), glm::vec2(720, 1280),
                                   glm::vec2(960, 1280), glm::vec2(1024, 768), glm::vec2(2520, 1080)}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" + std::to_string(static_cast<int>(screen.y)));
        // The layout follows the window size only when a frame runs, so the boxes are read after
        // one.
        rt->input.screenSize = screen;
        Frames(1);
        std::vector<host::UiRect> boxes;
        for (host::GameObject* g : items) {
            const host::UiRect b = host::UiSystem::FrameOf(*g, screen).ScreenBounds();
            // Half a pixel of slack on each side keeps rounding in the layout from counting as off
            // screen.
            EXPECT_TRUE(b.min.x >= -0.5f && b.min.y >= -0.5f && b.max.x <= screen.x + 0.5f && b.max.y <= screen.y + 0.5f)
                << g->name << " on screen";
            boxes.push_back(b);
        }
        // Compares each pair once: 16 items make 120 pairs for every window shape.
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                // Two boxes are apart when a gap separates them on either axis. Touching edges
                // count as apart: a box ending at x = 100 does not cover one starting at 100.
                const bool apart = boxes[i].max.x <= boxes[j].min.x || boxes[j].max.x <= boxes[i].min.x ||
                                   boxes[i].max.y <= boxes[j].min.y || boxes[j].max.y <= boxes[i].min.y;
                EXPECT_TRUE(apart) << items[i]->name << " and " << items[j]->name;
            }
    }
}

// The bar's icon tells what the bar is; the game-over card has a row for every figure of
// the mode and no empty band where the oncoming-lane row would be.
// The live-vehicle count left the player's screen for the debug overlay: F3 shows it with
// the frame rate, and it follows the cars the spawner puts on the road.
TEST_F(RunSceneTest, TheDebugOverlayShowsTheLiveTrafficCount) {
    Load();
    EXPECT_EQ(host::FindObject("TrafficCount"), nullptr) << "hidden while the overlay is off";
    // The key is still down while the frame runs, and that frame has to switch the overlay on.
    rt->input.PressKey("F3");
    Frames(1);
    rt->input.ReleaseKey("F3");
    host::GameObject* row = host::FindObject("TrafficCount");
    ASSERT_NE(row, nullptr);
    const host::Text* count = row->GetComponent<host::Text>();
    ASSERT_NE(count, nullptr);
    controls().Hold("gas");
    ASSERT_NE(AIManager::Instance.get(), nullptr);
    // Drives for at most 20 seconds and stops at the second car.
    for (int i = 0; i < 60 * 20 && AIManager::Instance->totalAI < 2; ++i) Frames(1);
    ASSERT_GE(AIManager::Instance->totalAI, 2) << "cars came";
    // Compared straight after the loop's last frame, so the row must be brought up to date in the
    // same frame in which the total changes.
    EXPECT_EQ(count->text, std::to_string(AIManager::Instance->totalAI));
    rt->input.PressKey("F3");
    Frames(1);
    EXPECT_EQ(host::FindObject("TrafficCount"), nullptr) << "F3 again hides it";
}

TEST_F(RunSceneTest, TheBarsIconAndTheGameOverRowsFollowTheMode) {
    struct Case {
        eGameMode mode;
        const char* icon;
        std::vector<const char*> rows;
        int pref = -1;  // the "Mode" preference; -1: the mode's own
    } cases[] = {
        {eGameMode::FUEL, "fuel", {"DistanceRow", "DurationRow", "ParapapRow", "BonusRow"}},
        // a value the game does not know: the run plays the mode before, and shows it
        {eGameMode::FUEL, "fuel", {"DistanceRow", "DurationRow", "ParapapRow", "BonusRow"}, 7},
        {eGameMode::RUSH, "heart", {"DistanceRow", "DurationRow", "ParapapRow", "BonusRow"}},
        {eGameMode::TWO_WAY, "heart", {"DistanceRow", "DurationRow", "ParapapRow", "OppositeRow", "BonusRow"}},
    };
    prefs().SetInt("GiveRateRelease", 1);  // no rate request in front of the third panel
    // The order of the table matters. The entry with preference 7 expects the mode of the entry
    // before it, FUEL, so a case of another mode must not be put between the two.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.mode)) + " from " + std::to_string(c.pref));
        prefs().SetInt("Mode", c.pref >= 0 ? c.pref : static_cast<int>(c.mode));
        Load();
        EXPECT_EQ(GameManager::MODE, c.mode);
        host::GameObject* icon = player().healthBar->gameObject()->parent()->Find("Icon");  // the bar's frame
        ASSERT_NE(icon, nullptr);
        if (c.mode != eGameMode::RUSH) {
            EXPECT_EQ(icon->GetComponent<host::Image>()->sprite, c.icon);
        }
        GameManager::GameOver();
        Frames(2);
        host::GameObject* card = host::FindObject("GameOverPanelCard");
        ASSERT_NE(card, nullptr);
        std::vector<float> ys;
        for (const char* row : c.rows) {
            host::GameObject* g = card->Find(row);
            ASSERT_NE(g, nullptr) << row;
            EXPECT_TRUE(g->activeInHierarchy()) << row;
            ys.push_back(g->GetComponent<host::RectTransform>()->anchoredPosition.y);
        }
        // Rows run downwards in steps of 50. In FUEL the bonus row comes 50 below ParapapRow; in
        // TWO_WAY the opposite row takes that place and the bonus row moves to 100 below.
        for (size_t i = 1; i < ys.size(); ++i) EXPECT_FLOAT_EQ(ys[i - 1] - ys[i], 50.0f) << c.rows[i] << " follows on";
        // Four rows means a mode without the oncoming-lane figure. The row still exists on the
        // card, so it is its being hidden that is checked.
        if (c.rows.size() == 4) {
            EXPECT_FALSE(card->Find("OppositeRow")->activeInHierarchy());
        }
    }
}

// The toll road's sign gantries hang their signs from 8.7 to 12.3 above the road and carry
// their beam up to 13: a chase view at that height would drive through every one of them.
TEST_F(RunSceneTest, NoChaseViewRidesAtTheHeightOfTheTollRoadsSigns) {
    Load();
    ToTopSpeed();
    const CameraFollow& rig = *CameraFollow::Instance;
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // list.
    for (size_t i = 0; i + 1 < rig.cam.size(); ++i) {  // the last view is inside the cabin
        const float y = rig.cam[i]->transform().position().y;
        // Keeps half a unit clear of the signs and the beam, so a view has to ride below 8.2 or
        // above 13.5.
        EXPECT_TRUE(y < 8.7f - 0.5f || y > 13.0f + 0.5f) << rig.cam[i]->name << " at " << y;
    }
}

TEST_F(RunSceneTest, UpgradedTopSpeedIsReachedToo) {
    Load();
    SaveLoad::data->busStats[0].spd = 5;  // the next run uses it
    // The car already on the road was built for level 0 with a limit of 80. The scene has to be
    // loaded again before the stored level 5 gives 120.
    rt->LoadScene(scenes::kRunSceneBuildIndex);
    Frames(1);
    EXPECT_EQ(car().maxSpeed, 120);
    ToTopSpeed();
    // The higher limit adds no gear: 4 is also the top one at level 0.
    EXPECT_EQ(car().currentGear, 4);
}

TEST_F(RunSceneTest, SteeringCrossesTheLanesAndTheSeparatorsHoldTheBus) {
    Load();
    ToTopSpeed();
    controls().Hold("left");
    Seconds(1.0f);
    EXPECT_LT(X(), -7.0f) << "into the leftmost lane";
    Seconds(2.0f);
    EXPECT_TRUE(car().IsCrash());
    // The bus is still steering left at full gas here, so the separator alone keeps it from going
    // further.
    EXPECT_GE(X(), -11.6f) << "against the separator, not through it";
    EXPECT_LT(car().speed, 70.0f) << "scraping slows the bus at full gas";
    EXPECT_TRUE(audio().WasStarted("BorderCrash"));
    controls().Release("left");
    controls().Hold("right");
    // Crosses from the left separator to 3.5, the mirror of the starting position at -3.5, within
    // five seconds.
    for (int i = 0; i < 300 && X() < 3.5f; ++i) Frames(1);
    EXPECT_GE(X(), 3.5f) << "across to the right half";
    EXPECT_FALSE(car().IsCrash());
    controls().Release("right");
    // The steering needs time to settle after it is let go, and meanwhile the bus must stay short
    // of the right separator.
    Seconds(2.0f);
    EXPECT_LT(X(), 11.5f);
}

TEST_F(RunSceneTest, BrakeSlowsTheBusAndLightsTheLamps) {
    Load();
    ToTopSpeed();
    audio().ClearHistory();
    // The gas is still held from ToTopSpeed, so this also shows that the brake wins over it.
    controls().Hold("brake");
    Frames(2);
    EXPECT_TRUE(car().brakeLampLeft->activeSelf());
    EXPECT_TRUE(car().brakeLampRight->activeSelf());
    Seconds(3.0f);
    EXPECT_LT(car().speed, 60.0f);
    EXPECT_LT(car().currentGear, 3) << "down through the gears";
    controls().Release("brake");
    Frames(2);
    EXPECT_FALSE(car().brakeLampLeft->activeSelf());
    EXPECT_TRUE(audio().WasStarted("Brake"));
    EXPECT_TRUE(audio().WasStarted("AfterBrake"));
    // Only now is the gas let go, and with the brake already off the bus has to lose the rest of
    // its speed by itself.
    controls().Release("gas");
    Seconds(15.0f);
    EXPECT_FLOAT_EQ(car().speed, 0.0f) << "coasting to a stop";
}

TEST_F(RunSceneTest, HornSignalsAndHazardButtons) {
    Load();
    int horns = 0;
    PlayerController::onParapap.Add(this, [&] { ++horns; });
    controls().Tap("horn");
    EXPECT_EQ(audio().CountStarted("Par_1"), 1);
    // A hold followed by a release counts as one press, just like a tap, which makes two horn
    // events in all.
    controls().Hold("horn");
    controls().Release("horn");
    EXPECT_EQ(horns, 2);

    // Reads both lamps together, so each check also proves that the other side is off when only
    // one should be lit.
    auto lamps = [&] {
        return std::make_pair(player().senLamp[0]->activeSelf(), player().senLamp[1]->activeSelf());
    };
    controls().Tap("signal-left");
    EXPECT_EQ(lamps(), std::make_pair(true, false));
    controls().Tap("signal-right");
    EXPECT_EQ(lamps(), std::make_pair(false, true));
    controls().Tap("hazard");
    EXPECT_EQ(lamps(), std::make_pair(true, true));
    EXPECT_EQ(player().hazardImage->color, player().colors[1]);
    // Switching the hazard lights off clears both sides and does not bring back the right signal
    // that was on before them. The signal's image returns to its resting colour too.
    controls().Tap("hazard");
    EXPECT_EQ(lamps(), std::make_pair(false, false));
    EXPECT_EQ(player().senImage[0]->color, player().colors[0]);
}

TEST_F(RunSceneTest, CameraButtonCyclesBehindHighAndCabin) {
    Load();
    CameraFollow& rig = *CameraFollow::Instance;
    // without a motion sensor the cabin has no tilt to offer
    for (int i = 0; i < 2; ++i) controls().Tap("camera");
    ASSERT_EQ(rig.ActiveIndex(), 2);
    EXPECT_FALSE(rig.cabinNotif->activeSelf());
    // Leaves the cabin for the first view and then turns the sensor on, so the tilt offer is
    // tested on a new entry into the cabin.
    controls().Tap("camera");
    rt->input.motionSensor = true;
    EXPECT_EQ(rig.ActiveIndex(), 0);
    EXPECT_EQ(host::Camera::main()->gameObject()->name, "CamBehind");
    controls().Tap("camera");
    EXPECT_EQ(host::Camera::main()->gameObject()->name, "CamHigh");
    controls().Tap("camera");
    EXPECT_EQ(rig.ActiveIndex(), 2);
    EXPECT_EQ(host::Camera::main()->gameObject()->name, "CamCabin");
    EXPECT_TRUE(rig.cabinSteer->activeInHierarchy());
    EXPECT_TRUE(rig.cabinNotif->activeSelf()) << "the cabin offers tilt steering";
    EXPECT_EQ(prefs().GetInt("Cam", -1), 2);

    controls().Hold("right");
    Seconds(0.5f);
    EXPECT_GT(car().horizontalInput, 0.5f);
    const glm::quat turned = rig.cabinSteer->transform().localRotation;
    // For a pure rotation, w is the cosine of half the angle, so a size below 0.99 means a turn of
    // more than about 16 degrees.
    EXPECT_LT(std::fabs(turned.w), 0.99f) << "the cabin wheel turns with the steering";
    // Let go before the method changes, so the steering measured under tilt comes from the sensor
    // and not from a button still held.
    controls().Release("right");

    controls().Tap("cabin-tilt");
    EXPECT_EQ(prefs().GetInt("Steer", -1), 1);
    EXPECT_FALSE(rig.cabinNotif->activeSelf());
    EXPECT_TRUE(UIManager::Instance->accelInput->activeSelf());
    rt->input.acceleration.x = 0.2f;
    Seconds(0.2f);
    // The tilt reading is multiplied by three: 0.2 gives 0.6.
    EXPECT_NEAR(car().horizontalInput, 0.6f, 1e-5f);
    controls().Tap("camera");
    EXPECT_EQ(rig.ActiveIndex(), 0);
    EXPECT_FALSE(rig.cabinSteer->activeInHierarchy());
}

TEST_F(RunSceneTest, StoredViewAndMethodAreUsedByTheNextRun) {
    // Cam 1 is the second view and Steer 2 the wheel. Both must be stored before Load, as the run
    // reads them when it starts.
    prefs().SetInt("Cam", 1);
    prefs().SetInt("Steer", 2);
    Load();
    EXPECT_EQ(CameraFollow::Instance->ActiveIndex(), 1);
    EXPECT_TRUE(UIManager::Instance->wheelInput->activeSelf());
    EXPECT_FALSE(UIManager::Instance->touchInput->activeSelf());
    controls().Hold("left");  // hidden with the touch set: the press lands on nothing of it
    Frames(2);
    EXPECT_FLOAT_EQ(car().horizontalInput, 0.0f);
}

TEST_F(RunSceneTest, WheelWidgetSteersTheBus) {
    prefs().SetInt("Steer", 2);
    Load();
    ToTopSpeed();
    controls().DragWheel(90.0f);
    Frames(1);
    EXPECT_NEAR(SteeringWheel::SteerValue(), 0.45f, 0.02f);
    EXPECT_NEAR(car().horizontalInput, SteeringWheel::SteerValue(), 1e-6f);
    const float x0 = X();
    Seconds(1.0f);
    EXPECT_GT(X(), x0 + 2.0f) << "turning the wheel clockwise steers right";
    // The drag is relative to where the wheel stands: 90 - 180 = -90 degrees, so the steering
    // mirrors the 0.45 from before.
    controls().DragWheel(-180.0f);
    Frames(1);
    EXPECT_NEAR(car().horizontalInput, -0.45f, 0.02f);
    controls().Release("wheel");
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(car().horizontalInput, 0.0f) << "a released wheel returns to centre";
    // Sets the steering directly as an axis, with no drag, the way a stick would.
    controls().Axis("wheel", 0.5f);
    Frames(1);
    EXPECT_GT(car().horizontalInput, 0.4f);
}

TEST_F(RunSceneTest, PauseFreezesTheRunAndResumeCountsDown) {
    Load();
    ToTopSpeed();
    controls().Tap("pause");
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PAUSE);
    const float z = Z();
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(Z(), z);
    // The speed is kept through the pause, so the bus carries on at 80 afterwards instead of
    // starting from rest.
    EXPECT_FLOAT_EQ(car().speed, 80.0f);
    controls().Tap("steer");  // the settings: touch → tilt
    EXPECT_EQ(prefs().GetInt("Steer", -1), 1);
    controls().Tap("resume");
    EXPECT_TRUE(UIManager::Instance->accelInput->activeSelf()) << "the new method's controls";
    EXPECT_EQ(UIManager::Instance->timingLabel->text, "3");
    // The checks lie on either side of the three-second countdown: still paused at 2.9 s, playing
    // at 3.1 s.
    Seconds(2.9f);
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PAUSE);
    Seconds(0.2f);
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);
    EXPECT_EQ(UIManager::Instance->timingLabel->text, "GO!");
    // At 3.7 s after the resume the "GO!" must be gone, so the label is hidden a little after play
    // has begun again.
    Seconds(0.6f);
    EXPECT_FALSE(UIManager::Instance->timingLabel->gameObject()->activeInHierarchy());
    EXPECT_GT(Z(), z);
}

TEST_F(RunSceneTest, SteeringSideSettingMovesTheControls) {
    Load();
    controls().Tap("pause");
    host::GameObject* left = UIManager::Instance->leftInput->gameObject();
    // Taken before the side is switched, as the starting point for the distance measured below.
    const float before = rt->ui().ScreenCenter(*left).x;
    controls().Tap("steer-pos");
    EXPECT_EQ(prefs().GetInt("SteerPos", -1), 1);
    controls().Tap("resume");
    EXPECT_GT(rt->ui().ScreenCenter(*left).x, before + 500.0f) << "over to the right";
    host::GameObject* gas = UIManager::Instance->gas->gameObject();
    // Half of a 1280-wide window, so the gas pedal has to be in the left half.
    EXPECT_LT(rt->ui().ScreenCenter(*gas).x, 640.0f) << "the pedals take the other side";
}

TEST_F(RunSceneTest, RoadRunsOnAheadOfTheBus) {
    Load();
    ToTopSpeed();
    Seconds(30.0f);
    ASSERT_GT(Z(), 2000.0f);
    std::vector<host::GameObject*> seps;
    host::FindObjectsWithTag("Separator", seps);
    ASSERT_FALSE(seps.empty());
    // Start values beyond any real distance, so the first active separator replaces both.
    float nearest = 1e9f, farthest = -1e9f;
    for (host::GameObject* s : seps) {
        if (!s->activeInHierarchy()) continue;
        const float half = s->GetComponent<host::BoxCollider>()->size.z * 0.5f;
        // Rear and front edges relative to the bus: a negative nearest means the road begins
        // behind it, and farthest is how much lies ahead.
        nearest = std::min(nearest, s->transform().position().z - half - Z());
        farthest = std::max(farthest, s->transform().position().z + half - Z());
    }
    EXPECT_LT(nearest, 0.0f) << "road under and behind the bus";
    EXPECT_GT(farthest, 1000.0f) << "and far ahead";
}

TEST_F(RunSceneTest, VehicleTuningIsChecked) {
    const nlohmann::json good = nlohmann::json::parse(R"({"bus": {"acceleration": 2, "brakePower": 3, "driftSpeed": 1,
        "minSpeed": 0, "maxSpeed": 90, "totalGears": 1, "changeGearLimit": [30, 99], "handling": [0.5, 0.2]}})");
    scenes::VehicleTuning t;
    ASSERT_TRUE(scenes::VehicleTuning::FromJson(good, "bus", t));
    EXPECT_EQ(t.maxSpeed, 90);
    // One gear goes with two limits, so the list holds one entry more than totalGears. The first
    // patch below asks for two gears and therefore for three entries.
    EXPECT_EQ(t.changeGearLimit, (std::vector<float>{30, 99}));
    struct Case {
        const char* patch;
        const char* message;
    } cases[] = {
        {R"({"totalGears": 2})", "'changeGearLimit' needs 3 entries"},
        {R"({"handling": [1]})", "'handling' needs 2 entries"},
        {R"({"minSpeed": 100})", "'minSpeed' is above 'maxSpeed'"},
        {R"({"acceleration": "fast"})", "'acceleration' is not a number"},
        {R"({"maxSpeed": 9.5})", "'maxSpeed' is not a whole number"},
        {R"({"handling": [1, null]})", "'handling' holds something that is not a number"},
        {R"({"totalGears": -1})", "'totalGears' is negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        nlohmann::json j = good;
        // A merge patch replaces only the keys it names, so each case breaks one rule of otherwise
        // good data. An array is replaced whole, which is why the null inside "handling" stays in
        // place to be refused.
        j["bus"].merge_patch(nlohmann::json::parse(c.patch));
        scenes::VehicleTuning out;
        std::string error;
        EXPECT_FALSE(scenes::VehicleTuning::FromJson(j, "bus", out, &error));
        EXPECT_EQ(error, std::string("vehicle 'bus': ") + c.message);
        // 80 is the value a new VehicleTuning starts with, while the good data says 90. A loader
        // that filled the fields before checking them would leave 90 or a patched value here.
        EXPECT_EQ(out.maxSpeed, 80) << "untouched";
    }
    std::string error;
    EXPECT_FALSE(scenes::VehicleTuning::FromJson(good, "tram", t, &error));
    EXPECT_EQ(error, "vehicle 'tram': no entry for this vehicle");
    // The outermost value must be an object with an entry per vehicle; an array is refused instead
    // of being searched.
    EXPECT_FALSE(scenes::VehicleTuning::FromJson(nlohmann::json::array(), "bus", t, &error));

    // the shipped file serves every kind the game builds, with top speeds in the game's range
    for (const char* kind : {"bus", "traffic_car", "traffic_bus"}) {
        // Cleared for each kind, so a message logged for one is not blamed on the next.
        host::Log::Clear();
        const scenes::VehicleTuning v = scenes::VehicleTuning::Load(kind);
        EXPECT_FALSE(host::Log::Contains("vehicle data")) << kind;
        // the bus reaches about 120 with every upgrade; traffic keeps to its own top speed
        const float fastest = std::string(kind) == "bus" ? 120.0f : v.maxSpeed;
        // A last limit above the fastest speed is never reached, as with the 99 against a top
        // speed of 90 in the good data above.
        EXPECT_GT(v.changeGearLimit.back(), fastest) << kind << ": the top gear never asks for another";
    }
}

}  // namespace
