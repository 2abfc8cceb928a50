/*
 * Pins down the vehicle's driving model in numbers: speed, steering, gears, scraping along
 * separators and the two-way mode's oncoming traffic. Vehicle turns a VehicleSpec into a live
 * object; a test writes the inputs, runs physics steps of 0.02 s and compares with values worked
 * out by hand. Reading Speed() advances the speed by one step, so the expected figures depend on
 * how many reads a motion step makes, and tests look at the plain speed field where a read would
 * disturb the result. Game state and mode are static and shared by every vehicle in a test.
 */
#include "DrivingFixture.h"

#include "host/Physics.h"

#include <glm/gtc/quaternion.hpp>

#include <set>

using namespace driving_test;

namespace {

// The defaults keep a vehicle out of trouble: 50 is well under the first gear's limit of 100, so
// no gear change interferes, and acceleration 10 over 0.02 s makes a round 0.2 per read. A test
// overrides just the values it is about.
struct VehicleSpec {
    glm::vec3 position{0.0f};
    float speed = 50.0f;
    float acceleration = 10.0f;
    float brakePower = 2.0f;
    float driftSpeed = 2.5f;
    int minSpeed = 0;
    int maxSpeed = 100;
    int gear = 0;
    // One entry per gear, the speed at which that gear gives way to the next.
    std::vector<float> limits{100.0f, 200.0f, 300.0f};
    std::vector<float> handling{0.5f, 0.25f, 0.1f};
    bool isReverse = false;
};

class CarControlTest : public DrivingTest {
protected:
    CarControl* Vehicle(const VehicleSpec& s = {}) {
        // The start-up rules have run by the time this function returns: the two-way tests check
        // the reverse flag and the top speed straight away, without a step. Fields those rules
        // depend on therefore have to be set in here, not by the caller afterwards.
        host::BuildScope build;
        host::GameObject* g = rt->CreateObject("Vehicle");
        g->transform().localPosition = s.position;
        chassis = rt->CreateObject("Chassis", g);
        auto* car = g->AddComponent<CarControl>();
        car->chassis = chassis;
        car->speed = s.speed;
        car->acceleration = s.acceleration;
        car->brakePower = s.brakePower;
        car->driftSpeed = s.driftSpeed;
        car->minSpeed = s.minSpeed;
        car->maxSpeed = s.maxSpeed;
        // The index of the top gear, not a count: three limits give 2.
        car->totalGears = static_cast<int>(s.limits.size()) - 1;
        car->currentGear = s.gear;
        car->changeGearLimit = s.limits;
        car->handling = s.handling;
        car->isReverse = s.isReverse;
        return car;
    }
    // A read of Speed with the frame time of the last frame (0.02 s).
    float ReadOutsideStep(CarControl& car) { return car.Speed(); }
    // A wall along the road, 1 wide, so its faces lie 0.5 either side of `x`: at -14.5 the
    // road-side face is at -14. The tag is what makes a contact count as a scrape, and the length
    // of 400 keeps a moving vehicle beside it.
    host::GameObject* Separator(const std::string& name, float x) {
        host::GameObject* s = rt->CreateObject(name);
        s->tag = "Separator";
        s->transform().localPosition = {x, 0.6f, 0.0f};
        auto* box = s->AddComponent<host::BoxCollider>();
        box->size = {1.0f, 1.2f, 400.0f};
        return s;
    }
    // A contact holding nothing but the other object, for calling the collision handlers directly
    // without the physics world.
    static host::Collision ContactWith(host::GameObject* other) {
        host::Collision c;
        c.gameObject = other;
        return c;
    }
    host::GameObject* chassis = nullptr;
};

// One read of Speed: acceleration 10, brake power 2, Δt 0.02 s.
struct ReadCase {
    const char* what;
    float input;
    bool scraping;
    float speed;
    int minSpeed;
    int maxSpeed;
    float expected;
};

TEST_F(CarControlTest, EachReadOfSpeedIntegratesOneStepAndClamps) {
    // A read adds input × 10 × 0.02, so full gas gains 0.2. Coasting loses that same 0.2, and
    // braking is multiplied by the brake power: 0.4 at full brake. A scrape turns any input into a
    // loss five times as large: half gas costs 0.1 × 5 = 0.5, full brake 0.4 × 5 = 2. The clamp
    // comes last: 99.9 + 0.2 is held at 100, and 4.2 is raised to the minimum of 10.
    const ReadCase cases[] = {
        {"coasting loses what full gas gains", 0.0f, false, 50.0f, 0, 100, 49.8f},
        {"full gas", 1.0f, false, 50.0f, 0, 100, 50.2f},
        {"half gas", 0.5f, false, 50.0f, 0, 100, 50.1f},
        {"full brake uses brake power", -1.0f, false, 50.0f, 0, 100, 49.6f},
        {"half brake", -0.5f, false, 50.0f, 0, 100, 49.8f},
        {"scraping at half gas still slows, five times", 0.5f, true, 50.0f, 0, 100, 49.5f},
        {"scraping while braking", -1.0f, true, 50.0f, 0, 100, 48.0f},
        {"scraping while coasting", 0.0f, true, 50.0f, 0, 100, 49.0f},
        {"held at the top speed", 1.0f, false, 99.9f, 0, 100, 100.0f},
        {"an outside write above the top is clamped", 0.0f, false, 130.0f, 0, 100, 100.0f},
        {"crash halving below the minimum is raised", 1.0f, false, 4.0f, 10, 100, 10.0f},
        {"never below the minimum", -1.0f, false, 10.1f, 10, 100, 10.0f},
    };
    // Far from the vehicle at x = 0, so the contact comes from the direct call below and not from
    // the physics world.
    host::GameObject* sep = Separator("Sep", 20.0f);
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        VehicleSpec s;
        s.speed = c.speed;
        s.minSpeed = c.minSpeed;
        s.maxSpeed = c.maxSpeed;
        CarControl* car = Vehicle(s);
        UIManager::GameState = eGameState::STATE_PAUSE;  // keep the motion step out of it
        PhysicsStep();
        car->verticalInput = c.input;
        // After the step, because a motion step could end the scrape again before the speed is
        // read.
        if (c.scraping) car->OnCollisionEnter(ContactWith(sep));
        EXPECT_NEAR(car->Speed(), c.expected, 1e-4f);
        // The read stores what it returns, so a second read would move the speed on once more.
        EXPECT_NEAR(car->speed, c.expected, 1e-4f);
        host::DestroyImmediate(car->gameObject());
        UIManager::GameState = eGameState::STATE_PLAYING;
    }
}

TEST_F(CarControlTest, MotionStepReadsThreeTimesInFirstGearAndFourAbove) {
    // coasting at acceleration 10: 0.2 per read
    // 50 is below the gear's own limit and not below the one under it
    struct Case {
        int gear;
        std::vector<float> limits;
        float expectedLoss;
    } cases[] = {{0, {100.0f, 200.0f, 300.0f}, 0.6f}, {1, {20.0f, 100.0f, 300.0f}, 0.8f}, {2, {20.0f, 40.0f, 300.0f}, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gear);
        VehicleSpec s;
        s.limits = c.limits;
        s.gear = c.gear;
        CarControl* car = Vehicle(s);
        PhysicsStep();
        // The lowest gear has no gear under it to compare with and saves one read: 50 - 3 × 0.2 =
        // 49.4, against 50 - 4 × 0.2 = 49.2 in the others.
        EXPECT_NEAR(car->speed, 50.0f - c.expectedLoss, 1e-4f);
        EXPECT_EQ(car->currentGear, c.gear);
        host::DestroyImmediate(car->gameObject());
    }
}

TEST_F(CarControlTest, StraightDrivingAdvancesBySecondReadAlongTheRoad) {
    VehicleSpec s;
    s.position = {3.5f, 0.0f, 100.0f};
    CarControl* car = Vehicle(s);
    car->verticalInput = 1.0f;
    PhysicsStep();
    // reads: steer, r1 = 50.2, r2 = 50.4 (the move), r3 = 50.6 (gear test)
    EXPECT_NEAR(car->transform().position().z, 100.0f + 0.02f * 50.4f, 1e-4f);
    EXPECT_FLOAT_EQ(car->transform().position().x, 3.5f);
    // 20 ahead of where the step began, z = 100, not of where the move ended.
    EXPECT_NEAR(car->TargetPosition().z, 120.0f, 1e-4f);

    VehicleSpec r = s;
    r.isReverse = true;
    r.position = {-3.5f, 0.0f, 100.0f};  // the reverse flag is the scene's outside the two-way mode
    CarControl* oncoming = Vehicle(r);
    oncoming->verticalInput = 1.0f;
    PhysicsStep();
    EXPECT_NEAR(oncoming->transform().position().z, 100.0f - 0.02f * 50.4f, 1e-4f);
    EXPECT_NEAR(oncoming->transform().eulerAngles().y, 180.0f, 1e-3f);
}

TEST_F(CarControlTest, SteeringMovesSidewaysByTheGearsHandling) {
    VehicleSpec s;
    s.driftSpeed = 2.5f;  // steering builds by h × 0.02 × 2.5 × 1.2 = 0.06 h per step
    CarControl* car = Vehicle(s);
    car->horizontalInput = 1.0f;
    PhysicsStep();
    EXPECT_NEAR(car->SteerValue(), 0.06f, 1e-5f);
    // target 20 ahead and st × r1 × handling[0] = 0.06 × 49.8 × 0.5 to the right; the move is Δt × r2
    const glm::vec2 to(0.06f * 49.8f * 0.5f, 20.0f);
    // The sideways part is 1.494 against 20 ahead. Normalising spends the step's 0.992 along that
    // slanted line, so z gains slightly less than it would when driving straight.
    const glm::vec2 step = glm::normalize(to) * (0.02f * 49.6f);
    EXPECT_NEAR(car->transform().position().x, step.x, 1e-4f);
    EXPECT_NEAR(car->transform().position().z, step.y, 1e-4f);
}

TEST_F(CarControlTest, SteeringDeadZoneExcludesItsBounds) {
    // steerInput built to 0.6 with full right, then one step with h
    struct Case {
        // The dead zone lies strictly between -0.1 and 0.1: 0.1 itself still builds, 0.6 + 0.006 =
        // 0.606, while 0.09 decays to 0.6 × 0.935 = 0.561 whatever its sign.
        float h;
        float expected;
    } cases[] = {
        {0.1f, 0.606f},           // outside the dead zone: builds
        {-0.1f, 0.594f},          // outside: builds the other way
        {0.09f, 0.6f * 0.935f},   // inside: decays at 1.3 × 0.02 × 2.5 per step
        {-0.09f, 0.6f * 0.935f},
        {0.0f, 0.6f * 0.935f},
        {1.0f, 0.66f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        CarControl* car = Vehicle();
        car->horizontalInput = 1.0f;
        // Ten steps of 0.06 each.
        for (int i = 0; i < 10; ++i) PhysicsStep();
        ASSERT_NEAR(car->SteerValue(), 0.6f, 1e-4f);
        car->horizontalInput = c.h;
        PhysicsStep();
        EXPECT_NEAR(car->SteerValue(), c.expected, 1e-4f);
        host::DestroyImmediate(car->gameObject());
    }
    CarControl* car = Vehicle();
    car->horizontalInput = -1.0f;
    // 40 × 0.06 would be 2.4, far enough past full lock to show the clamp.
    for (int i = 0; i < 40; ++i) PhysicsStep();
    EXPECT_FLOAT_EQ(car->SteerValue(), -1.0f) << "held at full lock";
}

TEST_F(CarControlTest, BodyTiltsWithTheInputsAndTheVehicleYawsCosmetically) {
    CarControl* car = Vehicle();
    car->verticalInput = 1.0f;
    car->horizontalInput = 1.0f;
    PhysicsStep();
    EXPECT_NEAR(car->VertRotation(), 0.06f, 1e-5f);  // 3 × Δt towards the input
    EXPECT_NEAR(car->HoriRotation(), 0.2f, 1e-5f);   // 10 × Δt
    const glm::quat expectChassis = host::Transform::Euler({-3.0f * 0.06f, 0.0f, 3.0f * 0.2f});
    // A quaternion and its negative are the same rotation, so the absolute dot product is 1 when
    // the two agree.
    EXPECT_NEAR(std::fabs(glm::dot(chassis->transform().localRotation, expectChassis)), 1.0f, 1e-6f);
    const glm::quat expectYaw = host::Transform::Euler({0.0f, 5.0f * 0.2f, 0.0f});
    EXPECT_NEAR(std::fabs(glm::dot(car->transform().rotation(), expectYaw)), 1.0f, 1e-6f);
}

TEST_F(CarControlTest, UpshiftChangesGearForHalfASecond) {
    VehicleSpec s;
    s.speed = 19.9f;
    s.limits = {20.0f, 40.0f, 60.0f};
    CarControl* car = Vehicle(s);
    car->verticalInput = 1.0f;
    PhysicsStep();  // r3 = 20.5 ≥ 20
    EXPECT_EQ(car->currentGear, 1);
    EXPECT_TRUE(car->isChangeGear);
    const float pitchAtShift = car->VertRotation();
    Seconds(0.4f, 0.02f);
    EXPECT_TRUE(car->isChangeGear);
    EXPECT_LT(car->VertRotation(), pitchAtShift) << "the body pitches back during the change";
    // This makes 0.52 s since the shift, one step beyond the half second.
    Seconds(0.12f, 0.02f);
    EXPECT_FALSE(car->isChangeGear);
}

TEST_F(CarControlTest, AnEarlierUpshiftsCallbackEndsALaterChangeEarly) {
    VehicleSpec s;
    s.speed = 20.0f;
    s.acceleration = 0.0f;  // reads keep the speed the test sets
    s.limits = {20.0f, 30.0f, 300.0f};
    CarControl* car = Vehicle(s);
    car->verticalInput = 1.0f;
    PhysicsStep();  // 0 → 1 at t = 0.02; its callback is due at 0.52
    ASSERT_EQ(car->currentGear, 1);
    Seconds(0.3f, 0.02f);
    // 20 is exactly the lower gear's limit: enough to have shifted up, but not below it, so the
    // vehicle does not shift back down.
    ASSERT_EQ(car->currentGear, 1);
    // Reaches the second gear's limit at once; with no acceleration the step's reads leave it at
    // 30.
    car->speed = 30.0f;
    PhysicsStep();  // 1 → 2 at t = 0.34; its own callback is due at 0.84
    ASSERT_EQ(car->currentGear, 2);
    Seconds(0.16f, 0.02f);  // t = 0.50
    EXPECT_TRUE(car->isChangeGear);
    Seconds(0.04f, 0.02f);  // t = 0.54: the first callback has run
    EXPECT_FALSE(car->isChangeGear) << "the second change ends after 0.2 s, not 0.5 s";
    EXPECT_TRUE(car->IsInvoking("FinishChangeGear")) << "the second callback is still pending";
}

TEST_F(CarControlTest, DownshiftSkipsTheChangeState) {
    VehicleSpec s;
    s.speed = 40.1f;
    s.gear = 2;
    s.limits = {20.0f, 40.0f, 60.0f};
    CarControl* car = Vehicle(s);
    car->verticalInput = -1.0f;  // braking 0.4 per read
    // Even the first read, 39.7, is under the 40 of the gear below. The gear drops by one and
    // stays there, as 20 is still far off.
    PhysicsStep();
    EXPECT_EQ(car->currentGear, 1);
    EXPECT_FALSE(car->isChangeGear);
}

TEST_F(CarControlTest, TopGearAtItsLimitKeepsRequestingAnUpshift) {
    VehicleSpec s;
    // Top speed and last limit are both 100, so full gas is clamped right at the limit and every
    // step finds it reached again.
    s.speed = 100.0f;
    s.maxSpeed = 100;
    s.gear = 2;
    s.limits = {20.0f, 40.0f, 100.0f};
    CarControl* car = Vehicle(s);
    car->verticalInput = 1.0f;
    PhysicsStep();  // the first request starts the change
    ASSERT_TRUE(car->isChangeGear);
    float last = car->VertRotation();
    // until the first callback is due the body keeps pitching back, 2 per second
    for (int i = 0; i < 24; ++i) {
        PhysicsStep();
        ASSERT_TRUE(car->isChangeGear) << "step " << i;
        ASSERT_NEAR(car->VertRotation(), last - 0.04f, 1e-5f);
        last = car->VertRotation();
    }
    // every step schedules its own callback, so one is always pending and the gear stays
    for (int i = 0; i < 100; ++i) {
        PhysicsStep();
        ASSERT_EQ(car->currentGear, 2);
        ASSERT_TRUE(car->IsInvoking("FinishChangeGear"));
    }
}

TEST_F(CarControlTest, PausedOrFinishedRunFreezesEveryVehicle) {
    for (eGameState state : {eGameState::STATE_PAUSE, eGameState::STATE_OVER}) {
        SCOPED_TRACE(ToString(state));
        VehicleSpec s;
        s.position = {-3.5f, 0.0f, 10.0f};
        s.speed = 19.9f;
        s.limits = {20.0f, 40.0f, 60.0f};
        CarControl* car = Vehicle(s);
        car->verticalInput = 1.0f;
        car->horizontalInput = 1.0f;
        UIManager::GameState = state;
        Seconds(1.0f, 0.02f);
        // The plain field, because a call to Speed() would itself add 0.2.
        EXPECT_FLOAT_EQ(car->speed, 19.9f);
        EXPECT_EQ(car->transform().position(), glm::vec3(-3.5f, 0.0f, 10.0f));
        EXPECT_EQ(car->currentGear, 0);
        EXPECT_FLOAT_EQ(car->SteerValue(), 0.0f);
        EXPECT_NEAR(car->Speed(), 19.9f + 0.2f, 1e-4f) << "a read elsewhere still integrates";
        UIManager::GameState = eGameState::STATE_PLAYING;
        // The read above left 20.1; three more at 0.2 reach 20.7, over the limit of 20.
        PhysicsStep();
        EXPECT_EQ(car->currentGear, 1) << "inputs written meanwhile act once playing";
        host::DestroyImmediate(car->gameObject());
    }
}

TEST_F(CarControlTest, ReverseRuleInTheTwoWayMode) {
    struct Case {
        eGameMode mode;
        float x;
        bool sceneReverse;
        bool reversed;
    } cases[] = {
        {eGameMode::TWO_WAY, 0.0f, false, false},  {eGameMode::TWO_WAY, 0.01f, false, true},
        {eGameMode::TWO_WAY, 10.5f, false, true},  {eGameMode::TWO_WAY, -3.5f, true, false},
        {eGameMode::FUEL, 10.5f, false, false},    {eGameMode::RUSH, -3.5f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ToString(c.mode) << " x=" << c.x);
        // Before the vehicle is built, because the reverse rule is applied then. In the two-way
        // mode x alone decides: above 0 is reversed, 0 itself is not, and the scene's flag is
        // overruled both ways. Other modes keep the scene's flag.
        GameManager::MODE = c.mode;
        VehicleSpec s;
        s.position = {c.x, 0.0f, 0.0f};
        s.isReverse = c.sceneReverse;
        s.speed = 30.0f;
        CarControl* car = Vehicle(s);
        EXPECT_EQ(car->isReverse, c.reversed);
        if (c.mode == eGameMode::TWO_WAY && c.reversed) {
            EXPECT_GE(car->maxSpeed, 45);
            EXPECT_LE(car->maxSpeed, 59);
            // An oncoming vehicle starts at its drawn top speed, not at the 30 the scene gave it.
            EXPECT_EQ(car->speed, static_cast<float>(car->maxSpeed));
        } else {
            EXPECT_EQ(car->maxSpeed, 100);
            EXPECT_EQ(car->speed, 30.0f);
        }
        host::DestroyImmediate(car->gameObject());
    }
}

TEST_F(CarControlTest, OncomingSpeedsCoverTheWholeRange) {
    GameManager::MODE = eGameMode::TWO_WAY;
    std::set<int> seen;
    // With even draws the chance that 400 of them miss one of the 15 values is about 15 ×
    // (14/15)^400, near 1 in 10^11.
    for (int i = 0; i < 400; ++i) {
        VehicleSpec s;
        s.position = {3.5f, 0.0f, 0.0f};
        CarControl* car = Vehicle(s);
        seen.insert(car->maxSpeed);
        host::DestroyImmediate(car->gameObject());
    }
    EXPECT_EQ(*seen.begin(), 45);
    EXPECT_EQ(*seen.rbegin(), 59);
    // 45 to 59 inclusive is 15 values, so together with the two ends this rules out gaps.
    EXPECT_EQ(seen.size(), 15u);
}

TEST_F(CarControlTest, OnlyTheSeparatorThatStartedTheScrapeEndsIt) {
    host::GameObject* a = Separator("A", 20.0f);
    host::GameObject* b = Separator("B", 20.0f);
    host::GameObject* car2 = rt->CreateObject("Car");
    car2->tag = "Vehicle";
    CarControl* car = Vehicle();
    car->OnCollisionEnter(ContactWith(car2));
    EXPECT_FALSE(car->IsCrash()) << "other tags are ignored";
    car->OnCollisionEnter(ContactWith(a));
    car->OnCollisionEnter(ContactWith(b));  // b is the stored contact now
    // The vehicle remembers one separator, the latest, so leaving the earlier one changes nothing.
    car->OnCollisionExit(ContactWith(a));
    EXPECT_TRUE(car->IsCrash());
    car->OnCollisionExit(ContactWith(b));
    EXPECT_TRUE(car->IsCrash()) << "still at the separator until it has moved off or settled straight";
    PhysicsStep();
    EXPECT_FALSE(car->IsCrash()) << "straight and not steering into it: over";
}

TEST_F(CarControlTest, AScrapeLastsWhileTheSteeringStillTurnsTheVehicleBackIn) {
    host::GameObject* wall = Separator("Wall", -14.5f);
    VehicleSpec s;
    s.position = {-11.0f, 0.0f, 0.0f};
    s.speed = 40.0f;
    CarControl* car = Vehicle(s);
    car->horizontalInput = -1.0f;  // into the wall
    // Builds the steering to about -0.6, which takes many steps to fade after the input is let go.
    for (int i = 0; i < 10; ++i) PhysicsStep();
    car->OnCollisionEnter(ContactWith(wall));
    PhysicsStep();
    const float x = car->transform().position().x;
    car->horizontalInput = 0.0f;  // let go: the lagged steering still points at the wall
    car->OnCollisionExit(ContactWith(wall));
    PhysicsStep();
    EXPECT_TRUE(car->IsCrash());
    EXPECT_GE(car->transform().position().x, x - 1e-4f) << "no further into it";
    car->horizontalInput = 1.0f;  // steer away
    // The bound makes a scrape that does not end fail the check below instead of hanging the test.
    for (int i = 0; i < 100 && car->IsCrash(); ++i) PhysicsStep();
    EXPECT_FALSE(car->IsCrash());
    // Moving off ends the scrape only after kScrapeLeave of sideways distance from the wall.
    EXPECT_GE(car->transform().position().x, x + CarControl::kScrapeLeave - 1e-4f);
}

TEST_F(CarControlTest, SeparatorSwitchedOffWhileTouchingStopsTheScrape) {
    host::GameObject* a = Separator("A", 20.0f);
    CarControl* car = Vehicle();
    car->OnCollisionEnter(ContactWith(a));
    a->SetActive(false);  // a recycled road piece
    // No exit call is made, so the step has to notice for itself that the stored separator is
    // switched off.
    PhysicsStep();
    EXPECT_FALSE(car->IsCrash());
}

TEST_F(CarControlTest, SeparatorContactsComeFromThePhysicsWorldAndHoldTheVehicleOnTheRoad) {
    Separator("SeparatorLeft", -14.5f);
    VehicleSpec s;
    s.position = {-10.5f, 0.0f, 0.0f};
    s.speed = 60.0f;
    CarControl* car = Vehicle(s);
    car->gameObject()->AddComponent<host::Rigidbody>();
    auto* box = car->gameObject()->AddComponent<host::BoxCollider>();
    box->center = {0.0f, 1.0f, 0.0f};
    // Half the width is 2.6, so the left side starts at -13.1, 0.9 short of the separator's face
    // at -14.
    box->size = {5.2f, 2.0f, 20.0f};
    car->verticalInput = 1.0f;
    car->horizontalInput = -1.0f;
    bool scraped = false;
    for (int i = 0; i < 150; ++i) {
        PhysicsStep();
        // Remembers a scrape from any step, even if it has ended again by the last one.
        scraped = scraped || car->IsCrash();
    }
    EXPECT_TRUE(scraped);
    EXPECT_TRUE(car->IsCrash()) << "still pressed against it";
    // At -16.6 the body's right side would be level with the face, so some overlap is allowed but
    // not passing through.
    EXPECT_GT(car->transform().position().x, -14.0f - 2.6f) << "not through the separator";
    EXPECT_LT(car->speed, 60.0f) << "scraping slows even at full gas";
    car->horizontalInput = 1.0f;  // steer away
    for (int i = 0; i < 100 && car->IsCrash(); ++i) PhysicsStep();
    EXPECT_FALSE(car->IsCrash());
}

TEST_F(CarControlTest, ShortGearTablesReadTheirLastEntry) {
    VehicleSpec s;
    s.gear = 3;
    s.limits = {20.0f, 40.0f};
    s.handling = {};
    CarControl* car = Vehicle(s);
    // Set after the build, since Vehicle derives 1 from the two limits. Gear 3 then lies past the
    // end of both tables.
    car->totalGears = 3;
    car->currentGear = 3;
    EXPECT_FLOAT_EQ(car->GearLimit(3), 40.0f);
    EXPECT_FLOAT_EQ(car->GearHandling(3), 0.0f);
    car->horizontalInput = 1.0f;
    PhysicsStep();  // no out-of-range read
    // An empty handling table reads as 0, so even full right steering aims straight ahead.
    EXPECT_FLOAT_EQ(car->transform().position().x, 0.0f);
}

}  // namespace
