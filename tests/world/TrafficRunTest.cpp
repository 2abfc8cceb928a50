// Whole RUSH runs of the run scene with its traffic: the run ends by the clock or by
// crashes, and no traffic vehicle ever leaves the four lanes.
#include "RunFixture.h"
#include "progress/RunStatistics.h"
#include "driving/RunControls.h"
#include "scenes/RunScene.h"
#include "scenes/TrafficBuilder.h"
#include "scenes/WorldBuilder.h"
#include "world/AIController.h"
#include "world/AIManager.h"
#include "world/TutorialManager.h"
#include "host/AudioRecording.h"
#include "host/Physics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class TrafficRunTest : public worldtest::RunFixture {
public:

    struct Result {
        bool over = false;
        float health = 0.0f;
        float timeLeft = 0.0f;
        int maxLive = 0;
        int spawned = 0;
        int outside = 0;        // vehicle frames outside the lanes
        int badLane = 0;        // vehicle frames with a lane id outside 0-3
        int offCentre = 0;      // vehicle frames off their lane's centre outside a lane change
                                // (the lane figures count driving vehicles, not wrecks)
        int changing = 0;       // vehicle frames inside a lane change
        int crossings = 0;      // two-way: vehicle frames across the centre line from their start side
        float farthestAhead = 0.0f;  // of the bus
        int overtakes = 0;           // the run figures of the summary
        int crashes = 0;
        int bonus = 0;
        int countMismatch = 0;  // frames where the label's count is not the live count
        float worstX = 0.0f;
        double seconds = 0.0;
    };

    enum class Style { Straight, Weave, Gentle };
    // A RUSH run with the tutorial done. Straight: the gas held from the first frame.
    // Weave: the same, and the bus steered one lane left or right now and then. Gentle:
    // gas only while the bus is below 25, slower than any traffic.
    Result Run(unsigned seed, Style style, eGameMode mode = eGameMode::RUSH) {
        const bool weave = style == Style::Weave;
        StartRun(std::to_string(seed) + "-" + std::to_string(static_cast<int>(style)), seed, mode);
        Result r;
        EXPECT_NE(AIManager::Instance.get(), nullptr);
        EXPECT_NE(RunControls::Find(), nullptr);
        if (!AIManager::Instance || !RunControls::Find()) return r;
        RunControls& controls = *RunControls::Find();
        controls.Hold("gas");
        std::vector<AIController*> live;
        const char* held = nullptr;
        for (int frame = 0; frame < 110 * 60 && UIManager::GameState != eGameState::STATE_OVER; ++frame) {
            if (style == Style::Gentle && PlayerController::Car()) {
                if (PlayerController::Car()->speed < 25.0f)
                    controls.Hold("gas");
                else
                    controls.Release("gas");
            }
            if (weave && frame % 240 == 120) {
                held = (frame / 240) % 2 ? "left" : "right";
                controls.Hold(held);
            } else if (held && frame % 240 == 150) {
                controls.Release(held);
                held = nullptr;
            }
            rt->Step(kFrame);
            live.clear();
            host::FindObjectsOfType(live);
            int count = 0;
            for (AIController* v : live) {
                if (v->gameObject()->pendingDestroy()) continue;
                ++count;
                if (v->isCrash) continue;  // a wreck is knocked out of the bus's way, off its lane
                const float x = v->transform().position().x;
                if (std::fabs(x) > 10.5f + 1e-3f) {
                    ++r.outside;
                    if (std::fabs(x) > std::fabs(r.worstX)) r.worstX = x;
                }
                if (v->isChanginLane) ++r.changing;
                if (mode == eGameMode::TWO_WAY && v->car && v->car->isReverse != (x > 0.0f)) ++r.crossings;
                if (PlayerController::Car())
                    r.farthestAhead = std::max(r.farthestAhead, v->transform().position().z - PlayerController::Car()->transform().position().z);
                if (v->laneID < 0 || v->laneID > 3)
                    ++r.badLane;
                else if (!v->isChanginLane && std::fabs(x - AIController::kLaneX[v->laneID]) > 0.01f)
                    ++r.offCentre;
            }
            r.maxLive = std::max(r.maxLive, count);
            if (AIManager::Instance->totalAI != count) ++r.countMismatch;
            r.seconds = rt->time();
        }
        r.over = UIManager::GameState == eGameState::STATE_OVER;
        if (PlayerController::_Instance) r.health = PlayerController::_Instance->health;
        if (UIManager::Instance) r.timeLeft = UIManager::Instance->TimeLeft();
        const RunStatistics* stats = RunStatistics::Instance.get();
        r.spawned = stats ? stats->trafficSpawned : 0;
        r.crashes = stats ? stats->crashes : 0;
        r.overtakes = stats ? stats->overtakes : -1;
        r.bonus = ScoreManager::BonusCoin();
        return r;
    }
    static constexpr float kFrame = 1.0f / 60.0f;
};

void ExpectInLanes(const TrafficRunTest::Result& r) {
    EXPECT_GT(r.spawned, 0);
    EXPECT_EQ(r.outside, 0) << "worst x " << r.worstX;
    EXPECT_EQ(r.badLane, 0);
    EXPECT_EQ(r.offCentre, 0);
    EXPECT_EQ(r.countMismatch, 0) << "the label's count is the live count";
    EXPECT_LE(r.farthestAhead, scenes::TrafficTuning().removeAhead + 1.0f) << "a vehicle that outran the bus was removed";
}

TEST_F(TrafficRunTest, RushRunEndsByTheClockOrByCrashesAndTrafficKeepsToTheLanes) {
    int changing = 0, overtakes = 0;
    for (unsigned seed : {1u, 2u, 3u}) {
        for (Style style : {Style::Straight, Style::Weave, Style::Gentle}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " style " + std::to_string(static_cast<int>(style)));
            const Result r = Run(seed, style);
            EXPECT_TRUE(r.over);
            EXPECT_TRUE(r.health <= 0.0f || r.timeLeft <= 0.0f) << "health " << r.health << ", clock " << r.timeLeft;
            if (style == Style::Gentle) {
                EXPECT_GT(r.health, 0.0f) << "the bus is slower than every vehicle ahead";
                EXPECT_LE(r.timeLeft, 0.0f);
                EXPECT_EQ(r.overtakes, 0) << "never fast enough for a close overtake";
            } else {
                overtakes += r.overtakes;
                EXPECT_GE(r.bonus, r.overtakes) << "each close overtake pays 1 or 5";
                EXPECT_LE(r.bonus, 5 * r.overtakes);
                if (r.health <= 0.0f) {
                    EXPECT_GE(r.crashes, 1);
                }
            }
            ExpectInLanes(r);
            changing += r.changing;
        }
    }
    EXPECT_GT(changing, 0) << "the runs saw lane changes";
    EXPECT_GT(overtakes, 0) << "the fast runs saw close overtakes";
}

TEST_F(TrafficRunTest, TwoWayTrafficStaysOnItsSideOfTheCentreLine) {
    for (Style style : {Style::Straight, Style::Gentle}) {
        SCOPED_TRACE("style " + std::to_string(static_cast<int>(style)));
        const Result r = Run(5, style, eGameMode::TWO_WAY);
        ExpectInLanes(r);
        EXPECT_EQ(r.crossings, 0);
        EXPECT_GT(r.changing, 0);
    }
}

// The run scene's bus, with its own collider, bumper and upper body, driven into the back of
// an ordinary car: one crash horn, and the wreck is knocked clear of the bus instead of
// ending up inside it.
TEST_F(TrafficRunTest, ACarHitByTheBusHonksOnceAndEndsUpBesideIt) {
    StartRun("crash", 4, eGameMode::FUEL);
    AIManager& traffic = *AIManager::Instance;
    traffic.cdValue = 0.0f;  // no waves: only this car
    CarControl* hit = traffic.Spawn(1, 1);  // in the bus's lane
    ASSERT_NE(hit, nullptr);
    std::vector<host::BoxCollider*> all, busBoxes;
    PlayerController::Car()->gameObject()->GetComponentsInChildren(all);
    for (host::BoxCollider* b : all)
        if (!b->isTrigger) busBoxes.push_back(b);
    ASSERT_GE(busBoxes.size(), 3u) << "own collider, bumper and upper body";
    host::RecordingBackend& audio = *rt->audio().recording();
    audio.ClearHistory();
    RunControls::Find()->Hold("gas");
    AIController* driver = hit->GetComponent<AIController>();
    for (int i = 0; i < 30 * 60 && !driver->isCrash; ++i) rt->Step(kFrame);
    ASSERT_TRUE(driver->isCrash) << "the bus caught up with it";
    const float halfWidths = 0.5f * (busBoxes[0]->size.x + hit->GetComponent<host::BoxCollider>()->size.x);
    const host::Ref<CarControl> wreck(hit);
    for (int i = 0; i < 30; ++i) rt->Step(kFrame);
    ASSERT_TRUE(wreck) << "still on the road beside the bus";
    const float dx = wreck->transform().position().x - PlayerController::Car()->transform().position().x;
    EXPECT_GE(std::fabs(dx), halfWidths) << "knocked out of the bus's way";
    EXPECT_LE(std::fabs(wreck->transform().position().x), AIController::kRoadEdge);
    for (int i = 0; i < 3 * 60; ++i) rt->Step(kFrame);  // the bus drives on past it
    EXPECT_EQ(audio.CountStarted("KlaksonCrash"), 1) << "one crash, one horn";
    EXPECT_EQ(RunStatistics::Instance->crashes, 1);
}

}  // namespace
