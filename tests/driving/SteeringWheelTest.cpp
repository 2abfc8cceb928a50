/*
 * Drives a steering wheel under a canvas with simulated pointer presses, moves and releases and
 * checks the resulting angle. Build makes the HUD tree and stores its parts in the fixture, Frames
 * lets the components start and time pass, and the pointer calls go through the UI system. Angles
 * count clockwise as positive, and the steering value is the angle divided by the 200 degree
 * limit. The static SteerValue sets or reads the newest wheel, which puts it at a known angle
 * between gestures.
 */
#include "DrivingFixture.h"

#include "driving/LeftRightInputManager.h"
#include "driving/SteeringWheel.h"
#include "host/Ui.h"

using namespace driving_test;

namespace {

// A 200 px wheel at the centre of a 1280 x 720 screen-space canvas.
class SteeringWheelTest : public DrivingTest {
protected:
    static constexpr glm::vec2 kCentre{640.0f, 360.0f};

    void SetUp() override {
        DrivingTest::SetUp();
        // kCentre is half this size, so the two must change together.
        rt->input.screenSize = {1280.0f, 720.0f};
    }
    // Each call builds a separate HUD tree and points the fixture's members at it, so after a
    // second call the first wheel is reached only through the pointer returned for it.
    SteeringWheel* Build(bool withTrigger = false) {
        host::BuildScope build;
        host::GameObject* hud = rt->CreateObject("HUD");
        hud->AddComponent<host::Canvas>();
        group = rt->CreateObject("WheelGroup", hud);
        auto* gr = group->AddComponent<host::RectTransform>();
        gr->sizeDelta = {220.0f, 220.0f};
        host::GameObject* g = rt->CreateObject("Wheel", group);
        rect = g->AddComponent<host::RectTransform>();
        rect->sizeDelta = {200.0f, 200.0f};
        auto* img = g->AddComponent<host::Image>();
        if (withTrigger) {
            auto* t = g->AddComponent<host::EventTrigger>();
            t->AddListener(host::EventTriggerType::PointerClick, [this](const host::PointerEventData&) { ++clicks; });
        }
        wheel = g->AddComponent<SteeringWheel>();
        wheel->UI_Element = img;
        wheel->rectT = rect;
        lr = group->AddComponent<LeftRightInputManager>();
        // Index 0 is the canvas centre, index 1 the bottom left corner; SetPosition picks the same
        // index in both arrays.
        lr->minAnchor = lr->maxAnchor = {glm::vec2(0.5f), glm::vec2(0.0f)};
        lr->prefsPosition = {glm::vec2(0.0f), glm::vec2(150.0f, 150.0f)};
        wheel->leftRight = lr;
        return wheel;
    }
    host::UiSystem& ui() { return rt->ui(); }
    // y grows upwards: At(0, 100) is the top of the wheel, pointer angle 0.
    static glm::vec2 At(float dx, float dy) { return kCentre + glm::vec2(dx, dy); }

    host::GameObject* group = nullptr;
    host::RectTransform* rect = nullptr;
    SteeringWheel* wheel = nullptr;
    LeftRightInputManager* lr = nullptr;
    int clicks = 0;
};

TEST_F(SteeringWheelTest, StartAppendsPressDragAndReleaseEntries) {
    Build(true);
    Frames(1);
    auto* trigger = wheel->gameObject()->GetComponent<host::EventTrigger>();
    ASSERT_NE(trigger, nullptr);
    ASSERT_EQ(trigger->triggers.size(), 4u);
    EXPECT_EQ(trigger->triggers[0].eventID, host::EventTriggerType::PointerClick) << "existing entries stay";
    EXPECT_EQ(trigger->triggers[1].eventID, host::EventTriggerType::PointerDown);
    EXPECT_EQ(trigger->triggers[2].eventID, host::EventTriggerType::Drag);
    EXPECT_EQ(trigger->triggers[3].eventID, host::EventTriggerType::PointerUp);
}

TEST_F(SteeringWheelTest, TurningClockwiseTurnsRightOnBothHalves) {
    Build();
    Frames(1);
    EXPECT_EQ(wheel->CenterPoint(), kCentre);
    struct Step {
        glm::vec2 p;
        float angle;
    };
    // clockwise round the right half from the top
    ui().PressAt(At(0, 100));
    // One pixel beside the vertical axis keeps the pointer on this half: At(1, -100) lies
    // atan(1/100) = 0.57 degrees short of 180, hence 179.43.
    for (const Step& s : {Step{At(100, 0), 90.0f}, Step{At(1, -100), 179.43f}}) {
        ui().MoveTo(s.p);
        EXPECT_NEAR(wheel->GetAngle(), s.angle, 0.01f);
    }
    ui().ReleaseAt(At(1, -100));
    wheel->SteerValue(0.0f);
    // clockwise round the left half from the bottom
    ui().PressAt(At(-1, -100));
    // The press is at 180.57, so reaching 270 turns the wheel 89.43, and 359.43 makes it 178.85.
    for (const Step& s : {Step{At(-100, 0), 89.43f}, Step{At(-1, 100), 178.85f}}) {
        ui().MoveTo(s.p);
        EXPECT_NEAR(wheel->GetAngle(), s.angle, 0.01f);
    }
    // and back the other way from the top: counter-clockwise turns left
    ui().ReleaseAt(At(-1, 100));
    SteeringWheel::SteerValue(0.0f);
    ui().PressAt(At(0, 100));
    ui().MoveTo(At(-100, 0));
    EXPECT_NEAR(wheel->GetAngle(), -90.0f, 0.01f);
    EXPECT_NEAR(SteeringWheel::SteerValue(), -90.0f / 200.0f, 1e-5f);
    EXPECT_NEAR(wheel->GetClampedValue(), -0.45f, 1e-5f);
}

TEST_F(SteeringWheelTest, WheelStopsAtFullLock) {
    Build();
    Frames(1);
    ui().PressAt(At(0, 100));
    // The sweep goes well past one turn: 90, then 179.43, and the third move would already pass
    // 200, where the angle is held.
    for (glm::vec2 p : {At(100, 0), At(1, -100), At(-100, 0), At(-1, 100), At(100, 0)}) ui().MoveTo(p);
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 200.0f);
    EXPECT_FLOAT_EQ(SteeringWheel::SteerValue(), 1.0f);
}

TEST_F(SteeringWheelTest, DragInsideTheCentreCircleOnlyMovesTheReference) {
    Build();
    Frames(1);
    ui().PressAt(At(0, 100));
    ui().MoveTo(At(10, 10));  // 14 px from the centre, pointer angle 45
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 0.0f);
    ui().MoveTo(At(100, 0));  // out again at 90: turns by 45, not 90
    EXPECT_NEAR(wheel->GetAngle(), 45.0f, 0.01f);
    ui().MoveTo(At(20, 0));   // exactly 20 px: still inside
    EXPECT_NEAR(wheel->GetAngle(), 45.0f, 0.01f);
}

TEST_F(SteeringWheelTest, ReleasedWheelReturnsToCentreAndSnapsToZero) {
    Build();
    Frames(1);
    ui().PressAt(At(0, 100));
    ui().MoveTo(At(100, 0));
    ui().MoveTo(At(71, -71));  // 135
    Frames(30);
    EXPECT_NEAR(wheel->GetAngle(), 135.0f, 0.1f) << "held: stays";
    ui().ReleaseAt(At(71, -71));
    EXPECT_FALSE(wheel->IsHeld());
    SteeringWheel::SteerValue(0.75f);  // 150 degrees
    // 44 frames take off 146.7 of the 150 degrees; the two after them cover the 45th and a
    // rounding remainder.
    Frames(44);                        // 150 / (200 / 60) = 45 frames
    EXPECT_GT(wheel->GetAngle(), 0.0f);
    Frames(2);
    EXPECT_EQ(wheel->GetAngle(), 0.0f);
    const glm::quat shown = rect->transform().localRotation;
    // A quaternion and its negative are the same rotation, so only the size of w counts.
    EXPECT_NEAR(std::fabs(shown.w), 1.0f, 1e-6f) << "the picture is upright again";

    SteeringWheel::SteerValue(-0.25f);
    Frames(1);
    EXPECT_NEAR(wheel->GetAngle(), -50.0f + 200.0f / 60.0f, 1e-3f);
    // A positive z rotation turns counter-clockwise on screen, so the clockwise wheel angle goes
    // in negated.
    const glm::quat expect = host::Transform::Euler({0.0f, 0.0f, -wheel->GetAngle()});
    EXPECT_NEAR(std::fabs(glm::dot(rect->transform().localRotation, expect)), 1.0f, 1e-6f);
}

TEST_F(SteeringWheelTest, CentreFollowsThePlacementOfItsControlSet) {
    Build();
    Frames(1);
    lr->SetPosition(1);  // anchored bottom left, 150 px in
    EXPECT_EQ(wheel->CenterPoint(), glm::vec2(150.0f, 150.0f));
    // 100 px above the new centre, then 100 px to its right: a quarter turn only when measured
    // from the moved centre.
    ui().PressAt(glm::vec2(150.0f, 250.0f));
    ui().MoveTo(glm::vec2(250.0f, 150.0f));
    EXPECT_NEAR(wheel->GetAngle(), 90.0f, 0.01f);
    lr->gameObject()->SetActive(false);
    lr->gameObject()->SetActive(true);  // placement manager re-places; the wheel re-listens
    EXPECT_EQ(wheel->CenterPoint(), glm::vec2(150.0f, 150.0f));
}

TEST_F(SteeringWheelTest, NewestWheelAnswersTheStaticReading) {
    EXPECT_FLOAT_EQ(SteeringWheel::SteerValue(), 0.0f) << "no wheel yet";
    SteeringWheel::SteerValue(0.5f);  // no wheel: nothing to turn
    SteeringWheel* first = Build();
    SteeringWheel* second = Build();
    EXPECT_EQ(SteeringWheel::_instance.get(), second);
    SteeringWheel::SteerValue(0.5f);
    EXPECT_FLOAT_EQ(second->GetAngle(), 100.0f);
    EXPECT_FLOAT_EQ(first->GetAngle(), 0.0f);
    // The root is the second wheel's own HUD, so the first wheel survives this.
    host::DestroyImmediate(second->gameObject()->root());
    EXPECT_FLOAT_EQ(SteeringWheel::SteerValue(), 0.0f);
}

}  // namespace
