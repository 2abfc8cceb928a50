/*
 * Drives the game's input chain one simulated frame at a time and checks the axes that reach the
 * bus. A press routed through the UI system makes a button's value ramp. The input step then turns
 * the button values, the tilt or the wheel into the car's vertical and horizontal input, depending
 * on the stored "Steer" preference. Tests call Build() first and run a frame before using the gas
 * and brake references, because that first frame picks the active control set.
 */
#include "DrivingFixture.h"

#include "driving/CameraFollow.h"
#include "driving/SteeringWheel.h"
#include "driving/UIInput.h"
#include "host/Ui.h"

using namespace driving_test;

namespace {

// The ramp and the input step run in either order within a frame: one frame of ramp apart.
constexpr float kFrameRamp = 2.0f / 60.0f + 1e-4f;

// A bus and an in-run screen with the three control sets, laid out on a 1280 x 720
// screen-space canvas.
class InputTest : public DrivingTest {
protected:
    // The base class creates the runtime, so it has to run before the screen size is set.
    void SetUp() override {
        DrivingTest::SetUp();
        rt->input.screenSize = {1280.0f, 720.0f};
    }
    // Called by each test rather than from SetUp, so that a test can store a preference before the
    // first frame reads it.
    void Build() {
        host::BuildScope build;
        host::GameObject* bus = rt->CreateObject("Bus");
        car = bus->AddComponent<CarControl>();
        car->maxSpeed = 80;
        // The single gear limit of 1000 lies far above the maximum speed of 80, which keeps gear
        // changes out of these tests.
        car->changeGearLimit = {1000.0f};
        car->handling = {0.1f};
        car->totalGears = 0;
        lampLeft = rt->CreateObject("BrakeLampLeft", bus);
        lampRight = rt->CreateObject("BrakeLampRight", bus);
        // Both lamps start dark, so a lit lamp later on can only come from braking.
        lampLeft->SetActive(false);
        lampRight->SetActive(false);
        car->brakeLampLeft = lampLeft;
        car->brakeLampRight = lampRight;
        bus->AddComponent<PlayerController>();

        host::GameObject* hud = rt->CreateObject("HUD");
        hud->AddComponent<host::Canvas>();
        ui = hud->AddComponent<UIManager>();
        sets[0] = Set(hud, "TouchInput");
        sets[1] = Set(hud, "AccelInput");
        sets[2] = Set(hud, "WheelInput");
        ui->touchInput = sets[0];
        ui->accelInput = sets[1];
        ui->wheelInput = sets[2];
        // Only the per-set buttons are wired here. The active pair, gas and brake, is chosen from
        // them by the first frame or by ToggleControl.
        ui->gasInput = Button(sets[0], "Gas", {500, -250});
        ui->brakeInput = Button(sets[0], "Brake", {350, -250});
        ui->leftInput = Button(sets[0], "Left", {-500, -250});
        ui->rightInput = Button(sets[0], "Right", {-350, -250});
        ui->gasInput2 = Button(sets[1], "Gas2", {500, -250});
        ui->brakeInput2 = Button(sets[1], "Brake2", {350, -250});
        ui->gasInput3 = Button(sets[2], "Gas3", {500, -250});
        ui->brakeInput3 = Button(sets[2], "Brake3", {350, -250});
    }
    // Makes a control set that stretches over its parent and starts hidden, so a test that finds
    // it active knows the UI manager switched it on.
    host::GameObject* Set(host::GameObject* hud, const std::string& name) {
        host::GameObject* g = rt->CreateObject(name, hud);
        auto* r = g->AddComponent<host::RectTransform>();
        r->anchorMin = glm::vec2(0.0f);
        r->anchorMax = glm::vec2(1.0f);
        r->sizeDelta = glm::vec2(0.0f);
        g->SetActive(false);
        return g;
    }
    UIInput* Button(host::GameObject* parent, const std::string& name, glm::vec2 pos) {
        host::GameObject* g = rt->CreateObject(name, parent);
        auto* r = g->AddComponent<host::RectTransform>();
        r->anchoredPosition = pos;
        r->sizeDelta = {120.0f, 120.0f};
        g->AddComponent<host::Image>();
        auto* in = g->AddComponent<UIInput>();
        // At 2 per second a button needs half a second from 0 to 1, and one frame moves it by
        // 2/60, about 0.033. The waits and kFrameRamp depend on these rates and must change with
        // them.
        in->sensitivity = 2.0f;
        in->gravity = 2.0f;
        return in;
    }
    host::UiSystem& routing() { return rt->ui(); }
    // Comparing the returned object proves that the press landed on this button and not on another
    // one. A failed assertion leaves only this helper, not the calling test.
    void Press(const host::Ref<UIInput>& b) { ASSERT_EQ(routing().Press(b->gameObject()), b->gameObject()); }
    void Lift(const host::Ref<UIInput>& b) { routing().Release(b->gameObject()); }

    // Plain pointers that own nothing: they are invalid once their object is destroyed.
    CarControl* car = nullptr;
    UIManager* ui = nullptr;
    host::GameObject* sets[3] = {};
    host::GameObject* lampLeft = nullptr;
    host::GameObject* lampRight = nullptr;
};

TEST_F(InputTest, HeldButtonRampsWithItsSensitivityAndFallsWithItsGravity) {
    Build();
    Frames(1);
    Press(ui->gas);
    Seconds(0.25f);
    EXPECT_NEAR(car->verticalInput, 0.5f, kFrameRamp);
    Seconds(0.25f);
    EXPECT_NEAR(car->verticalInput, 1.0f, kFrameRamp);
    // One spare frame absorbs the possible lag between ramp and input step, so the next check can
    // be exact.
    Frames(1);
    EXPECT_FLOAT_EQ(car->verticalInput, 1.0f);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(ui->gas->value, 1.0f) << "held at 1";
    Lift(ui->gas);
    EXPECT_FALSE(ui->gas->isPressed);
    Seconds(0.25f);
    EXPECT_NEAR(car->verticalInput, 0.5f, kFrameRamp) << "no jump on release";
    Seconds(0.5f);
    EXPECT_NEAR(car->verticalInput, 0.0f, kFrameRamp);
}

TEST_F(InputTest, ButtonsRampWhileThePlayIsPaused) {
    Build();
    Frames(1);
    UIManager::GameState = eGameState::STATE_PAUSE;
    Press(ui->gas);
    // 30 frames of 2/60 bring the button to 1 although the input step is not running.
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(ui->gas->value, 1.0f);
    EXPECT_FLOAT_EQ(car->verticalInput, 0.0f) << "the input step waits";
    UIManager::GameState = eGameState::STATE_PLAYING;
    Frames(1);
    EXPECT_FLOAT_EQ(car->verticalInput, 1.0f) << "resumes at the ramped value";
}

TEST_F(InputTest, HeldBrakeOverridesGasAndLightsTheLampsExactlyWhileHeld) {
    Build();
    Frames(1);
    Press(ui->gas);
    Seconds(0.5f);
    Press(ui->brake);
    Frames(1);
    EXPECT_TRUE(lampLeft->activeSelf());
    EXPECT_TRUE(lampRight->activeSelf());
    Seconds(0.25f);
    // The brake has been held for 16 frames, about 0.53, so the axis is near -0.5 even if it lags
    // by a frame.
    EXPECT_NEAR(car->verticalInput, -ui->brake->value, kFrameRamp);
    EXPECT_LT(car->verticalInput, -0.4f);
    Lift(ui->brake);
    // The brake's value is still about 0.5 here, so the input step must go by whether the button
    // is held, not by its value.
    Frames(1);
    EXPECT_GT(ui->brake->value, 0.0f) << "still ramping down";
    EXPECT_FLOAT_EQ(car->verticalInput, 1.0f) << "a released brake no longer acts";
    EXPECT_FALSE(lampLeft->activeSelf());
    EXPECT_FALSE(lampRight->activeSelf());
}

TEST_F(InputTest, ToggleControlShowsTheSetOfTheStoredMethod) {
    // Stored values 0 and 1 select the touch and tilt sets; 2 and the out-of-range 7 and -1 all
    // show the wheel set.
    struct Case {
        int steer;
        int shown;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {-1, 2}};
    Build();
    Frames(1);
    const host::Ref<UIInput> pairs[3][2] = {
        {ui->gasInput, ui->brakeInput}, {ui->gasInput2, ui->brakeInput2}, {ui->gasInput3, ui->brakeInput3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steer);
        prefs().SetInt("Steer", c.steer);
        ui->ToggleControl();
        for (int k = 0; k < 3; ++k) EXPECT_EQ(sets[k]->activeSelf(), k == c.shown) << k;
        EXPECT_EQ(ui->gas.get(), pairs[c.shown][0].get());
        EXPECT_EQ(ui->brake.get(), pairs[c.shown][1].get());
    }
}

TEST_F(InputTest, StartShowsTheTouchSetByDefault) {
    Build();
    Frames(1);
    EXPECT_TRUE(sets[0]->activeSelf());
    EXPECT_FALSE(sets[1]->activeSelf());
    EXPECT_FALSE(sets[2]->activeSelf());
    EXPECT_EQ(rt->targetFrameRate, 60);
}

TEST_F(InputTest, TiltSteeringHasADeadZoneAndClamps) {
    // Outside the dead zone the axis is three times the tilt, without subtracting the zone: 0.04
    // gives 0.12 and 0.2 gives 0.6. A tilt of 0.5 would give 1.5 and is clamped to 1.
    struct Case {
        float g;
        float axis;
    } cases[] = {{0.03f, 0.0f}, {-0.03f, 0.0f}, {0.04f, 0.12f}, {-0.04f, -0.12f}, {0.2f, 0.6f}, {0.5f, 1.0f}, {-2.0f, -1.0f}};
    prefs().SetInt("Steer", 1);
    Build();
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        rt->input.acceleration.x = c.g;
        // A single frame is enough because tilt, unlike the buttons, does not ramp.
        Frames(1);
        EXPECT_NEAR(car->horizontalInput, c.axis, 1e-5f);
        EXPECT_NEAR(ui->AccelerometerInput(), c.axis, 1e-5f);
    }
}

TEST_F(InputTest, TouchSteeringFollowsTheButtonLastInUse) {
    Build();
    Frames(1);
    Press(ui->leftInput);
    Seconds(0.25f);
    EXPECT_NEAR(car->horizontalInput, -0.5f, kFrameRamp);
    Press(ui->rightInput);
    Frames(1);
    EXPECT_LT(car->horizontalInput, 0.0f) << "with both held, left wins";
    Lift(ui->rightInput);
    Lift(ui->leftInput);
    Frames(1);
    float previous = car->horizontalInput;
    // Left was held for 16 frames and falls at the same rate, so 40 frames leave ample time to
    // reach 0.
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        ASSERT_LE(car->horizontalInput, 0.0f);
        ASSERT_GE(car->horizontalInput, previous) << "ramps back through -left";
        ASSERT_NEAR(car->horizontalInput, -ui->leftInput->value, kFrameRamp);
        previous = car->horizontalInput;
    }
    EXPECT_FLOAT_EQ(car->horizontalInput, 0.0f);

    // at exactly 0 with nothing held the right button's value is used
    ui->rightInput->value = 0.3f;
    // The unpressed button loses about 0.033 in this frame, so 0.3 may read as 0.267, which both
    // bounds allow.
    Frames(1);
    EXPECT_NEAR(car->horizontalInput, 0.3f, kFrameRamp);
    EXPECT_GT(car->horizontalInput, 0.25f);
}

TEST_F(InputTest, WheelMethodReadsTheWheelAtOnceWhenThePreferenceChanges) {
    Build();
    Frames(1);
    host::GameObject* w = rt->CreateObject("Wheel", sets[2]);
    auto* wheel = w->AddComponent<SteeringWheel>();
    (void)wheel;
    SteeringWheel::SteerValue(0.5f);  // the wheel set is hidden: no wheel yet
    prefs().SetInt("Steer", 2);
    Frames(1);
    EXPECT_FLOAT_EQ(car->horizontalInput, 0.0f) << "no wheel widget reads as centred";
    // Storing the preference changes the steering source but does not show the wheel set; this
    // call does.
    ui->ToggleControl();
    SteeringWheel::SteerValue(0.5f);
    EXPECT_FLOAT_EQ(SteeringWheel::SteerValue(), 0.5f);
    // In one frame the wheel turns back 200/60, about 3.3 degrees, or 0.017 on the axis.
    Frames(1);
    // the released wheel returns at 200 degrees a second; read in this frame or the last
    EXPECT_NEAR(car->horizontalInput, SteeringWheel::SteerValue(), 200.0f / 60.0f / 200.0f + 1e-4f);
    // Rules out a match in which the wheel and the axis are both near zero.
    EXPECT_GT(car->horizontalInput, 0.4f);
}

TEST_F(InputTest, InputStepSkipsWithoutBusOrWhileStopped) {
    Build();
    Frames(1);
    Press(ui->gas);
    for (eGameState s : {eGameState::STATE_PAUSE, eGameState::STATE_OVER}) {
        UIManager::GameState = s;
        // A marker value: the held gas ramps to 1 meanwhile, so any write by the input step would
        // replace it.
        car->verticalInput = 0.25f;
        Seconds(0.5f);
        EXPECT_FLOAT_EQ(car->verticalInput, 0.25f) << ToString(s);
    }
    // Play resumes first, so that the missing bus is the only reason left to skip.
    UIManager::GameState = eGameState::STATE_PLAYING;
    host::DestroyImmediate(car->gameObject());
    EXPECT_EQ(PlayerController::Car(), nullptr);
    Frames(3);  // nothing to write to, nothing breaks
}

TEST_F(InputTest, CabinWheelModelTurnsWithTheSteeringAxis) {
    Build();
    host::GameObject* wheelModel = nullptr;
    {
        host::BuildScope build;
        host::GameObject* rig = rt->CreateObject("Rig");
        auto* follow = rig->AddComponent<CameraFollow>();
        wheelModel = rt->CreateObject("SteeringWheel", rig);
        follow->cabinSteer = wheelModel;
    }
    Frames(1);
    Press(ui->rightInput);
    Seconds(0.25f);
    const float h = car->horizontalInput;
    ASSERT_GT(h, 0.3f);
    const glm::quat expect = host::Transform::Euler({0.0f, 0.0f, -180.0f * h});
    // A quaternion and its negative are the same rotation, hence the absolute value. A model one
    // frame behind would be off by up to 6 degrees and fail, so it must follow the axis of the
    // same frame.
    EXPECT_NEAR(std::fabs(glm::dot(wheelModel->transform().localRotation, expect)), 1.0f, 1e-5f);
    wheelModel->SetActive(false);
    const glm::quat before = wheelModel->transform().localRotation;
    // Right is still held and the axis keeps growing, so a visible model would have turned
    // further.
    Seconds(0.25f);
    EXPECT_EQ(wheelModel->transform().localRotation, before) << "a hidden wheel model is left alone";
}

}  // namespace
