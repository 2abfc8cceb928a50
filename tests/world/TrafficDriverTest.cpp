// The traffic driver: forward ray and speed control, lane changes, crashes, removal by the
// "Limit" zone, and the traffic bus's paint, body and answering horn.
#include "WorldFixture.h"
#include "common/GamePrinters.h"
#include "common/GameStatics.h"
#include "host/AudioRecording.h"
#include "host/Render.h"
#include "host/TuningFiles.h"
#include "scenes/TrafficBuilder.h"
#include "world/AIBusController.h"
#include "world/AIController.h"
#include "world/AIManager.h"
#include "world/ObjectPoolExtensions.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>

namespace {

// Steps single traffic vehicles on a bare road and reads back their driver's decisions. Template
// builds a prototype from the built-in list and vehicles.json, Place puts a copy on the road and
// returns its AIController, and Box supplies obstacles and guards. The tests then shorten a copy's
// lane-change pause, move objects or call a handler, step frames, and check the driver's flags
// together with the inputs of its CarControl. Lanes 0 to 3 lie at x -10.5, -3.5, 3.5 and 10.5. The
// idle spawner from SetUp keeps the count of live vehicles.
constexpr float kFrame = 1.0f / 60.0f;

class DriverTest : public worldtest::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        testcommon::ResetGameStatics();
        GameManager::MODE = eGameMode::FUEL;
        std::ifstream in(host::TuningFiles::PathOf("vehicles.json"));
        // With exceptions switched off, a missing or broken file gives a discarded value, which
        // the next line turns into a failure before anything is built from it.
        vehicles = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(vehicles.is_discarded());
        // the spawner stays idle (no tutorial flag) but gives the lanes and the live count
        host::BuildScope build;
        spawner = rt->CreateObject("AIManager")->AddComponent<AIManager>();
        spawner->totalLabel = rt->CreateObject("Label")->AddComponent<host::Text>();
    }
    void TearDown() override {
        WorldFixture::TearDown();
        testcommon::ResetGameStatics();
    }

    // A template of the built-in list; `motion` false switches its motion model off, so
    // that copies stay where they are put.
    CarControl* Template(const std::string& name, bool canChangeLane, bool motion = true) {
        scenes::TrafficTuning t;
        auto it = std::find_if(t.vehicles.begin(), t.vehicles.end(), [&](const auto& v) { return v.name == name; });
        EXPECT_NE(it, t.vehicles.end()) << name;
        scenes::TrafficTuning::Vehicle v = *it;
        v.canChangeLane = canChangeLane;
        CarControl* c = scenes::BuildTrafficTemplate(*rt, t, v, vehicles);
        if (!motion) c->SetEnabled(false);
        return c;
    }
    AIController* Place(CarControl* tpl, glm::vec3 at, bool oncoming = false) {
        // Half a turn about y makes the vehicle face down the road towards -z; the other
        // quaternion is the identity, given w first.
        const glm::quat rotation = oncoming ? host::Transform::Euler({0.0f, -180.0f, 0.0f}) : glm::quat(1, 0, 0, 0);
        CarControl* copy = ObjectPoolExtensions::Spawn(tpl, at, rotation);
        return copy->GetComponent<AIController>();
    }
    // A solid box standing on the road, centred on `at` across and along it.
    host::GameObject* Box(glm::vec3 at, glm::vec3 size, const char* tag = nullptr) {
        host::BuildScope build;
        host::GameObject* g = rt->CreateObject("Box");
        if (tag) g->tag = tag;
        g->transform().localPosition = at;
        auto* box = g->AddComponent<host::BoxCollider>();
        box->size = size;
        // Raised by half its height, so the box stands on `at` instead of being sunk into the
        // road: a height of 3 spans y 0 to 3.
        box->center = {0.0f, size.y * 0.5f, 0.0f};
        return g;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Step(kFrame);
    }
    static float FrontZ(AIController* ai) { return ai->rayStartTransform->transform().position().z; }
    host::RecordingBackend& audio() { return *rt->audio().recording(); }

    nlohmann::json vehicles;
    AIManager* spawner = nullptr;
};

// ---- activation

TEST_F(DriverTest, ActivationDrawsThePauseAndTheSpeedAndReadsTheLane) {
    CarControl* tpl = Template("Sedan", true, false);
    // Lane 3 on the template shows which positions are recognised: x 0 and -3.4 match no lane
    // exactly, so the copies keep the 3 they were made with.
    tpl->GetComponent<AIController>()->laneID = 3;
    struct Case {
        float x;
        int lane;
    };
    std::set<int> pauses, speeds;
    for (int round = 0; round < 40; ++round) {
        for (Case c : {Case{-10.5f, 0}, Case{-3.5f, 1}, Case{3.5f, 2}, Case{10.5f, 3}, Case{0.0f, 3}, Case{-3.4f, 3}}) {
            AIController* ai = Place(tpl, {c.x, 0.0f, 100.0f});
            EXPECT_EQ(ai->laneID, c.lane) << "x " << c.x;
            EXPECT_FALSE(ai->isCrash);
            EXPECT_FALSE(ai->rigid->isKinematic);
            pauses.insert(static_cast<int>(ai->changeLaneCD));
            EXPECT_EQ(ai->changeLaneCD, std::floor(ai->changeLaneCD));
            speeds.insert(static_cast<int>(ai->car->speed));
            ai->Disable();
        }
    }
    EXPECT_EQ(pauses, (std::set<int>{5, 6, 7}));
    EXPECT_EQ(*speeds.begin(), 30);
    EXPECT_EQ(*speeds.rbegin(), 39);
}

// ---- forward ray and speed control

struct RayCase {
    float ahead;  // distance from the front ray origin to the obstacle's near face
    bool hit;
};
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.ahead << " ahead"; }
class ForwardRayTest : public DriverTest, public ::testing::WithParamInterface<RayCase> {};

// The reach is bracketed by 24.9, seen, and 25.1, not seen; an oncoming vehicle must report
// nothing at any of the five distances.
TEST_P(ForwardRayTest, SeesTwentyFiveUnitsAlongTheRoad) {
    const RayCase c = GetParam();
    CarControl* tpl = Template("Sedan", false, false);
    for (bool oncoming : {false, true}) {
        SCOPED_TRACE(oncoming ? "oncoming" : "along");
        AIController* ai = Place(tpl, {-3.5f, 0.0f, 0.0f}, oncoming);
        // the ray runs along +z whatever the heading: an oncoming vehicle's ray starts at
        // its nose and meets its own body first, which does not count
        const float from = oncoming ? ai->transform().position().z + 4.5f : FrontZ(ai);
        // The box is 1 deep, so its centre lies 0.5 beyond the near face; that face is then
        // `ahead` units from `from`.
        host::GameObject* box = Box({-3.5f, 0.0f, from + c.ahead + 0.5f}, {2.0f, 3.0f, 1.0f});
        Frames(3);
        EXPECT_EQ(ai->isHit, c.hit && !oncoming);
        // Box and vehicle go before the other heading is tried, or the next ray could meet what is
        // left of this round.
        rt->DestroyImmediate(box);
        ai->Disable();
        Frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, ForwardRayTest,
                         ::testing::Values(RayCase{1.0f, true}, RayCase{20.0f, true}, RayCase{24.9f, true},
                                           RayCase{25.1f, false}, RayCase{30.0f, false}));

TEST_F(DriverTest, BrakesForWhatItSeesCreepsWhenStoppedAndDrivesOnWhenClear) {
    CarControl* tpl = Template("Sedan", false, false);
    AIController* ai = Place(tpl, {-3.5f, 0.0f, 0.0f});
    CarControl& c = *ai->car;
    host::GameObject* box = Box({-3.5f, 0.0f, FrontZ(ai) + 10.0f}, {2.0f, 3.0f, 1.0f});
    // A step of exactly one fixed timestep shows the braking rate of 10 per second as a single
    // increment down from zero.
    rt->Step(rt->fixedDeltaTime);
    ASSERT_TRUE(ai->isHit);
    EXPECT_NEAR(c.verticalInput, -10.0f * rt->fixedDeltaTime, 1e-5f);
    EXPECT_TRUE(c.brakeLampLeft->activeSelf());
    EXPECT_TRUE(c.brakeLampRight->activeSelf());
    // Half a second at 10 per second would reach -5; the input stops at -1.
    Frames(30);
    EXPECT_FLOAT_EQ(c.verticalInput, -1.0f);

    c.speed = 0.0f;  // stopped behind the obstacle: creeps at no more than half throttle
    // The box is still ahead, yet with the speed at 0 the input rises instead of braking and holds
    // at 0.5. The motion model is off, so the speed stays as set here.
    Frames(60);
    EXPECT_FLOAT_EQ(c.verticalInput, 0.5f);

    rt->DestroyImmediate(box);
    c.speed = 20.0f;
    Frames(60);
    EXPECT_FALSE(ai->isHit);
    EXPECT_FLOAT_EQ(c.verticalInput, 1.0f);
    EXPECT_FALSE(c.brakeLampLeft->activeSelf());
    EXPECT_FALSE(c.brakeLampRight->activeSelf());
}

TEST_F(DriverTest, AVehicleLeavingTheOthersTriggerForgetsWhatItSaw) {
    AIController* ai = Place(Template("Sedan", false, false), {-3.5f, 0.0f, 0.0f});
    // Set by hand and checked without a step in between, so the forward ray has no chance to
    // change it; the tag of the other object decides.
    ai->isHit = true;
    host::GameObject* other = Box({0.0f, 0.0f, 0.0f}, glm::vec3(1.0f));
    auto* trigger = other->GetComponent<host::BoxCollider>();
    ai->OnTriggerExit(*trigger);
    EXPECT_TRUE(ai->isHit) << "an untagged zone";
    other->tag = "Vehicle";
    ai->OnTriggerExit(*trigger);
    EXPECT_FALSE(ai->isHit);
}

// ---- lane changes

struct Trace {
    std::vector<float> steering;  // horizontalInput during the change
    float minX = 1e9f, maxX = -1e9f;
    // Stays -1 until the change ends, which lets the tests tell a finished change from one that
    // ran out of frames.
    int snapFrame = -1;
    float snapX = 0.0f;
};

// Drives until the change in progress has ended and `after` more frames have passed (at
// most `frames` in all).
Trace Follow(host::Runtime& rt, AIController* ai, int frames, int after = 0) {
    Trace t;
    // Before the snap the limit is `frames`; after it the loop runs `after` frames more. With a
    // snap at frame 200 and `after` 120 the last frame is 320, provided `frames` is larger.
    for (int f = 0; f < frames && (t.snapFrame < 0 || f <= t.snapFrame + after); ++f) {
        // Read before the step, so a change that ends inside the step shows as true before and
        // false after it.
        const bool changing = ai->isChanginLane;
        rt.Step(kFrame);
        const float x = ai->transform().position().x;
        t.minX = std::min(t.minX, x);
        t.maxX = std::max(t.maxX, x);
        if (ai->isChanginLane) t.steering.push_back(ai->car->horizontalInput);
        if (changing && !ai->isChanginLane && t.snapFrame < 0) {
            t.snapFrame = f;
            t.snapX = x;
        }
    }
    return t;
}

// Three rounds per lane show that the choice is fixed and not drawn: 3.5 goes to -3.5, and -3.5 to
// -10.5.
TEST_F(DriverTest, WithBothSidesFreeTheVehicleAlwaysMovesOneLaneLeft) {
    CarControl* tpl = Template("Sedan", true);
    for (float x : {3.5f, -3.5f}) {
        for (int round = 0; round < 3; ++round) {
            AIController* ai = Place(tpl, {x, 0.0f, 0.0f});
            const int lane = ai->laneID;
            // Shortens the drawn pause of 5 to 7 s, so the change begins after about three frames.
            ai->changeLaneCD = 0.05f;
            Trace t = Follow(*rt, ai, 600, 120);
            ASSERT_GE(t.snapFrame, 0) << "the change ends";
            EXPECT_EQ(ai->laneID, lane - 1);
            EXPECT_FLOAT_EQ(ai->targetXPos, x - 7.0f);
            EXPECT_FLOAT_EQ(t.snapX, x - 7.0f) << "an exact snap to the lane's x";
            EXPECT_FLOAT_EQ(ai->targetPosition.x, x - 7.0f);
            EXPECT_FLOAT_EQ(ai->car->horizontalInput, 0.0f);
            ASSERT_FALSE(t.steering.empty());
            for (float h : t.steering) EXPECT_FLOAT_EQ(h, -0.1f);
            EXPECT_GE(t.minX, x - 7.0f) << "never past the new lane";
            EXPECT_LE(t.maxX, x);
            // the next attempt comes 5 to 7 s after the snap (2 s have passed since)
            const float pause = ai->changeLaneCD;
            // 5 to 7 s less the 120 frames played after the snap leaves 3 to 5 s; the lower bound
            // gives a tenth of a second for frame rounding.
            EXPECT_GE(pause, 2.9f);
            EXPECT_LE(pause, 5.0f);
            ai->Disable();
            Frames(1);
        }
    }
}

TEST_F(DriverTest, SnapComesWithinATenthOfTheTargetAndTheVehicleHoldsTheLane) {
    CarControl* tpl = Template("Sedan", true);
    AIController* ai = Place(tpl, {3.5f, 0.0f, 0.0f});
    ai->changeLaneCD = 0.05f;
    float lastGap = 1e9f;
    // The first five frames run even though no change is in progress, since the pause of 0.05 s
    // has to lapse first.
    for (int f = 0; f < 600 && (ai->isChanginLane || f < 5); ++f) {
        if (ai->isChanginLane) lastGap = std::fabs(ai->transform().position().x - ai->targetXPos);
        rt->Step(kFrame);
    }
    ASSERT_FALSE(ai->isChanginLane);
    EXPECT_GT(lastGap, 0.1f) << "the frame before the snap was still outside the reach";
    const float pause = ai->changeLaneCD;
    EXPECT_TRUE(pause > 4.9f && pause <= 7.0f) << pause;
    // the motion model's steering takes a while to settle; the vehicle stays on -3.5
    for (int f = 0; f < 240; ++f) {
        // 240 frames are 4 s, less than the shortest pause left, so no second change can begin
        // while the lane is being checked.
        rt->Step(kFrame);
        ASSERT_NEAR(ai->transform().position().x, -3.5f, 0.01f) << "frame " << f;
    }
}

class EdgeLaneTest : public DriverTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EdgeLaneTest, OuterLanesChangeInwardsWithTheMirroredSteering) {
    const bool guards = GetParam();
    // The guards stand 5.5 units outside the outer lanes and reach 1500 units either way, so the
    // vehicle does not leave them behind. The result has to be the same without them.
    if (guards)
        for (float x : {-16.0f, 16.0f}) Box({x, 0.0f, 0.0f}, {1.0f, 3.0f, 3000.0f});
    CarControl* tpl = Template("Sedan", true);
    struct Case {
        float from, to;
        float steer;
    };
    for (Case c : {Case{-10.5f, -3.5f, 0.1f}, Case{10.5f, 3.5f, -0.1f}}) {
        SCOPED_TRACE("from " + std::to_string(c.from));
        AIController* ai = Place(tpl, {c.from, 0.0f, 0.0f});
        ai->changeLaneCD = 0.05f;
        Trace t = Follow(*rt, ai, 600, 120);
        ASSERT_GE(t.snapFrame, 0);
        EXPECT_FLOAT_EQ(t.snapX, c.to);
        ASSERT_FALSE(t.steering.empty());
        for (float h : t.steering) EXPECT_FLOAT_EQ(h, c.steer);
        EXPECT_GE(t.minX, -10.5f);
        EXPECT_LE(t.maxX, 10.5f);
        ai->Disable();
        Frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(Guards, EdgeLaneTest, ::testing::Bool());

TEST_F(DriverTest, BothSidesBlockedKeepsTheLaneAndDrawsANewPause) {
    CarControl* tpl = Template("Sedan", true, false);
    AIController* ai = Place(tpl, {-10.5f, 0.0f, 0.0f});
    // The box covers x -5 to -2 and 15 units either way along the road; lane 0 has no lane on its
    // left, so no way is open. With its motion model off the vehicle stays beside the box.
    Box({-3.5f, 0.0f, 0.0f}, {3.0f, 3.0f, 30.0f});  // a vehicle alongside on the right
    ai->changeLaneCD = 0.01f;
    Frames(3);
    EXPECT_FALSE(ai->isChanginLane);
    EXPECT_EQ(ai->laneID, 0);
    EXPECT_FLOAT_EQ(ai->car->horizontalInput, 0.0f);
    EXPECT_GE(ai->changeLaneCD, 4.9f);
    EXPECT_FLOAT_EQ(ai->transform().position().x, -10.5f);
}

TEST_F(DriverTest, CentreLineColliderKeepsTwoWayTrafficOnItsSide) {
    GameManager::MODE = eGameMode::TWO_WAY;
    Box({0.0f, 0.0f, 0.0f}, {1.0f, 3.0f, 3000.0f});
    CarControl* tpl = Template("Sedan", true);
    // Left means towards lower x for both headings: lane 1 goes to 0, while lane 2 is kept from
    // lane 1 by the box at x 0 and goes to 3.
    AIController* along = Place(tpl, {-3.5f, 0.0f, 0.0f});
    AIController* oncoming = Place(tpl, {3.5f, 0.0f, 200.0f}, true);
    ASSERT_TRUE(oncoming->car->isReverse);
    along->changeLaneCD = oncoming->changeLaneCD = 0.05f;
    // Five seconds are enough for one change and too short for a second, because a new pause of at
    // least 5 s starts at the snap.
    Frames(300);
    EXPECT_EQ(along->laneID, 0) << "left, away from the centre line";
    EXPECT_NEAR(along->transform().position().x, -10.5f, 0.01f);
    EXPECT_EQ(oncoming->laneID, 3) << "its left is the centre line: it goes right";
    EXPECT_NEAR(oncoming->transform().position().x, 10.5f, 0.01f);
}

TEST_F(DriverTest, WithoutCanChangeLaneThePauseNeverRunsDown) {
    AIController* ai = Place(Template("Sedan", false), {3.5f, 0.0f, 0.0f});
    const float pause = ai->changeLaneCD;
    // Ten seconds outlast the longest pause of 7 s, so a running countdown would have led to a
    // change by now.
    Frames(600);
    EXPECT_FLOAT_EQ(ai->changeLaneCD, pause);
    EXPECT_EQ(ai->laneID, 2);
    EXPECT_FLOAT_EQ(ai->transform().position().x, 3.5f);
}

// ---- crashes and removal

TEST_F(DriverTest, CrashWithThePlayerHonksAndWithTrafficDoesNot) {
    RunStatistics& stats = CountStatistics();
    CarControl* tpl = Template("Sedan", false, false);
    MakeBus(0, {-3.5f, 0.0f, -40.0f});
    {
        host::BuildScope build;
        auto* box = car->gameObject()->AddComponent<host::BoxCollider>();
        box->size = {4.0f, 4.0f, 12.0f};
        box->center = {0.0f, 2.0f, 0.0f};
    }
    AIController* hit = Place(tpl, {-3.5f, 0.0f, 0.0f});
    AIController* a = Place(tpl, {3.5f, 0.0f, 0.0f});
    AIController* b = Place(tpl, {3.5f, 0.0f, 40.0f});
    AIController* wall = Place(tpl, {10.5f, 0.0f, 0.0f});
    Box({10.5f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, "Separator");
    Frames(3);
    EXPECT_FALSE(hit->isCrash || a->isCrash || b->isCrash || wall->isCrash);

    // The bus's box is 12 long, so at z -8 it reaches to z -2 and into the body of the vehicle at
    // 0.
    car->transform().SetPosition({-3.5f, 0.0f, -8.0f});  // the bus runs into the first
    b->transform().SetPosition({3.5f, 0.0f, 5.0f});      // two traffic vehicles touch
    Frames(2);
    EXPECT_TRUE(hit->isCrash);
    EXPECT_TRUE(a->isCrash);
    EXPECT_TRUE(b->isCrash);
    EXPECT_FALSE(wall->isCrash) << "other tags are ignored";
    EXPECT_EQ(audio().CountStarted("KlaksonCrash"), 1) << "only the crash with the bus honks";
    EXPECT_EQ(stats.crashes, 1);
    for (AIController* ai : {hit, a, b}) {
        EXPECT_TRUE(ai->rigid->isKinematic);
        EXPECT_TRUE(ai->gameObject()->Find("Chassis/Hazard")->activeSelf())
            << "trigBlink lit the hazard lamps";
    }

    // a crashed vehicle brakes to a standstill: 5 per second down to -1
    hit->car->verticalInput = 1.0f;
    // One fixed step at a time, to separate the two stages: the first takes the gas from 1 to 0,
    // the second lowers it by 5 times the timestep.
    rt->Step(rt->fixedDeltaTime);
    EXPECT_FLOAT_EQ(hit->car->verticalInput, 0.0f) << "first clamped to no gas";
    rt->Step(rt->fixedDeltaTime);
    EXPECT_NEAR(hit->car->verticalInput, -5.0f * rt->fixedDeltaTime, 1e-5f);
    Frames(30);
    EXPECT_FLOAT_EQ(hit->car->verticalInput, -1.0f);
    EXPECT_TRUE(hit->isCrash) << "crashed until removed";
}

TEST_F(DriverTest, TheLimitZoneLeavingAVehicleCountsItOffAndRemovesIt) {
    RunStatistics& stats = CountStatistics();
    spawner->traffic.emplace_back(Template("Sedan", false, false));
    spawner->Spawn(0, 1);
    spawner->Spawn(0, 2);
    ASSERT_EQ(spawner->totalAI, 2);
    std::vector<AIController*> live;
    host::FindObjectsOfType(live);
    ASSERT_EQ(live.size(), 2u);
    host::GameObject* limit;
    {
        host::BuildScope build;
        limit = rt->CreateObject("Limit");
        limit->tag = "Limit";
        limit->AddComponent<host::Rigidbody>();
        auto* zone = limit->AddComponent<host::BoxCollider>();
        zone->isTrigger = true;
        zone->size = {40.0f, 10.0f, 100.0f};
    }
    // The vehicles must be known as inside the zone before they can leave it; nothing is counted
    // off while they are in.
    Frames(2);
    EXPECT_EQ(spawner->totalAI, 2);
    limit->transform().SetPosition({0.0f, 0.0f, 500.0f});  // the zone moves on with the bus
    Frames(2);
    EXPECT_EQ(spawner->totalAI, 0);
    EXPECT_EQ(spawner->totalLabel->text, "0");
    live.clear();
    host::FindObjectsOfType(live);
    EXPECT_TRUE(live.empty());
    EXPECT_EQ(stats.trafficSpawned, 2);
}

// Leaves the road twice within one frame, as two zones reporting the same exit would.
class DoubleExit : public host::Behaviour<DoubleExit> {
public:
    host::Ref<AIController> target;
    // Both calls fall in one Update, so no frame passes between them in which the removal could
    // finish; the reference is then dropped, so later frames do nothing.
    void Update() override {
        if (!target) return;
        target->Disable();
        target->Disable();
        target.reset();
    }
};

// The count must end at 0; counting the second call as well would give -1.
TEST_F(DriverTest, DisableCountsAVehicleOffOnce) {
    spawner->traffic.emplace_back(Template("Sedan", false, false));
    spawner->Spawn(0, 0);
    std::vector<AIController*> live;
    host::FindObjectsOfType(live);
    ASSERT_EQ(live.size(), 1u);
    rt->CreateObject("DoubleExit")->AddComponent<DoubleExit>()->target = live[0];
    Frames(1);
    EXPECT_EQ(spawner->totalAI, 0);
    live.clear();
    host::FindObjectsOfType(live);
    EXPECT_TRUE(live.empty());
}

// ---- traffic buses

class TrafficBusTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        host::BuildScope build;
        game = rt->CreateObject("GameManager")->AddComponent<GameManager>();
        // It supplies the paint and body lists; its own updates stay off.
        game->SetEnabled(false);
        // Twenty paints, three more than traffic may use, so that a draw beyond the first 17 would
        // show.
        for (int i = 0; i < 20; ++i) game->busMaterial.push_back(host::MakeMaterial("Paint" + std::to_string(i)));
        game->meshVariation = {"Bus_DEF", "Bus_SHD"};
        GameManager::MODE = eGameMode::FUEL;
    }
    GameManager* game = nullptr;
};

TEST_F(TrafficBusTest, EachBusGetsARandomPaintBodyAndTopSpeed) {
    CarControl* tpl = Template("Bus", false, false);
    std::set<std::string> paints, bodies;
    std::set<int> tops;
    for (int i = 0; i < 300; ++i) {
        AIController* ai = Place(tpl, {-3.5f, 0.0f, 0.0f});
        auto* bus = ai->GetComponent<AIBusController>();
        ASSERT_NE(bus, nullptr);
        paints.insert(bus->rend->sharedMaterial->name);
        bodies.insert(bus->filter->mesh);
        const float lampHeight = bus->brake->transform().localScale.y;
        EXPECT_FLOAT_EQ(lampHeight, bus->filter->mesh == "Bus_SHD" ? 1.2f : 1.0f);
        tops.insert(ai->car->maxSpeed);
        EXPECT_FALSE(bus->isParapap);
        ai->Disable();
        Frames(1);
    }
    EXPECT_EQ(paints.size(), 17u) << "the first 17 paints";
    EXPECT_EQ(paints.count("Paint17"), 0u);
    EXPECT_EQ(bodies, (std::set<std::string>{"Bus_DEF", "Bus_SHD"}));
    EXPECT_EQ(*tops.begin(), 30);
    EXPECT_EQ(*tops.rbegin(), 39);
}

TEST_F(TrafficBusTest, ANearBusAnswersTheFirstHornAfterHalfASecond) {
    MakeBus(0, {-3.5f, 0.0f, 0.0f});
    CarControl* tpl = Template("Bus", false, false);
    // The distance counts across the road too: 7 across and 62 along give the 62.4, and the limit
    // lies between that and 70.
    AIBusController* near = Place(tpl, {3.5f, 0.0f, 62.0f})->GetComponent<AIBusController>();    // 62.4 away
    AIBusController* far = Place(tpl, {-3.5f, 0.0f, 70.0f})->GetComponent<AIBusController>();    // 70 away
    Frames(1);
    audio().ClearHistory();
    PlayerController::onParapap.Raise();
    // The flag is set inside Raise, before a frame is stepped; the sound itself waits half a
    // second.
    EXPECT_TRUE(near->isParapap);
    EXPECT_FALSE(far->isParapap);
    // 27 frames are 0.45 s and the next 6 make 0.55 s, which brackets the half second.
    Frames(27);  // 0.45 s
    EXPECT_EQ(audio().CountStarted("Par_1"), 0);
    Frames(6);
    EXPECT_EQ(audio().CountStarted("Par_1"), 1);

    // Now 60 away and near enough: the first horn makes it answer, the second finds that it has
    // answered.
    far->transform().SetPosition({-3.5f, 0.0f, 60.0f});
    PlayerController::onParapap.Raise();  // the near bus has answered already
    PlayerController::onParapap.Raise();
    Frames(60);
    EXPECT_EQ(audio().CountStarted("Par_1"), 2) << "one more: the bus that came near, once";

    // a removed bus no longer listens
    near->GetComponent<AIController>()->Disable();
    Frames(1);
    near = Place(tpl, {3.5f, 0.0f, 10.0f})->GetComponent<AIBusController>();
    EXPECT_FALSE(near->isParapap) << "a fresh copy answers again";
}

}  // namespace
