/*
 * Drives an AIManager in a small world and checks when it sends traffic, how many vehicles, in
 * which lanes, facing which way and from which template. Timed tests call MakeBus first, since the
 * cool-down is used up by the bus's speed, then MakeSpawner, and let Run step frames and read each
 * wave off the change in totalAI. Placement tests skip the clock, call Spawn directly and inspect
 * what Vehicles finds. Spawn with one number sends a wave of that size; with two it puts one copy
 * of a given template in a given lane.
 */
#include "WorldFixture.h"
#include "common/GamePrinters.h"
#include "common/GameStatics.h"
#include "host/UiWidgets.h"
#include "scenes/TrafficBuilder.h"
#include "world/AIManager.h"
#include "world/TutorialManager.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class SpawnerTest : public worldtest::WorldFixture {
protected:
    // The game's statics are reset before and after each test, so a mode or game state set by one
    // does not reach the next. TearDown resets them after the world is gone, which also wipes
    // whatever the teardown itself leaves there.
    void SetUp() override {
        WorldFixture::SetUp();
        testcommon::ResetGameStatics();
    }
    void TearDown() override {
        WorldFixture::TearDown();
        testcommon::ResetGameStatics();
    }

    // A spawner with `templates` vehicle templates named "T0"... (their motion model is off,
    // so copies stay where they were put), its spawn point at (0, 1, 300).
    AIManager* MakeSpawner(eGameMode mode, int templates = 9, bool tutorialDone = true) {
        // Mode and tutorial flag go in before the component exists, so its start-up already sees
        // them. Without the flag the spawner stays idle with a cool-down of 0, which is what
        // TutorialFlagTest needs.
        GameManager::MODE = mode;
        if (tutorialDone) prefs().SetInt(TutorialKey(mode), 1);
        host::BuildScope build;
        spawner = rt->CreateObject("AIManager")->AddComponent<AIManager>();
        for (int i = 0; i < templates; ++i) {
            host::GameObject* t = rt->CreateTemplate("T" + std::to_string(i));
            auto* c = t->AddComponent<CarControl>();
            c->SetEnabled(false);
            spawner->traffic.emplace_back(c);
        }
        host::GameObject* point = rt->CreateObject("Spawn");
        point->transform().localPosition = {0.0f, 1.0f, 300.0f};
        spawner->spawnTransform = point;
        host::GameObject* label = rt->CreateObject("Label");
        spawner->totalLabel = label->AddComponent<host::Text>();
        return spawner;
    }
    // A run distance that stays put (the score's frame work is off).
    void Distance(float d) {
        host::BuildScope build;
        auto* score = rt->CreateObject("ScoreManager")->AddComponent<ScoreManager>();
        score->distance = d;
        score->SetEnabled(false);
    }
    // Live spawned vehicles.
    std::vector<host::GameObject*> Vehicles() {
        std::vector<host::GameObject*> out;
        // Copies carry their template's name, T0 to T8, so the leading T is what tells a vehicle
        // from the spawner, its point and its label. Another root object whose name starts with T
        // would be counted as traffic.
        for (auto& r : rt->activeScene().roots())
            if (r->name[0] == 'T' && !r->pendingDestroy()) out.push_back(r.get());
        return out;
    }
    void ClearVehicles() {
        for (host::GameObject* g : Vehicles()) rt->DestroyImmediate(g);
    }
    // Frames (1/60 s) at which a wave came, and the wave sizes, over `frames` frames.
    void Run(int frames, std::vector<int>* waveFrames, std::vector<int>* sizes = nullptr, bool clear = false) {
        // Frames are numbered from 1 again in each call, so a second Run reports frames since its
        // own start. A wave shows as a change of totalAI across one step; with clear set, the road
        // is emptied and the count zeroed by hand before the next frame.
        for (int f = 1; f <= frames; ++f) {
            const int before = spawner->totalAI;
            rt->Step(1.0f / 60.0f);
            if (spawner->totalAI != before) {
                if (waveFrames) waveFrames->push_back(f);
                if (sizes) sizes->push_back(spawner->totalAI - before);
                if (clear) {
                    ClearVehicles();
                    spawner->totalAI = 0;
                }
            }
        }
    }
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The limit of 0.9999 allows about 1.6 degrees, 2 x acos(0.9999).
    static bool SameRotation(const glm::quat& a, const glm::quat& b) { return std::fabs(glm::dot(a, b)) > 0.9999f; }

    AIManager* spawner = nullptr;
};

// ---- cool-down

TEST_F(SpawnerTest, RushWavesComeEveryFiveHundredthsOfDistance) {
    MakeBus(60);
    MakeSpawner(eGameMode::RUSH);
    std::vector<int> waves;
    Run(1000, &waves);
    EXPECT_FLOAT_EQ(spawner->minCD, AIManager::kRushCD);
    EXPECT_FLOAT_EQ(spawner->maxCD, AIManager::kRushCD);
    // 0.05 x 3000 / 60 = 2.5 s = 150 frames
    ASSERT_GE(waves.size(), 6u);
    EXPECT_NEAR(waves[0], 150, 1);
    for (size_t i = 1; i < waves.size(); ++i) EXPECT_NEAR(waves[i] - waves[i - 1], 150, 1) << "wave " << i;
}

struct CoolDownCase {
    int speed;
    int firstWaveFrame;  // -1: none within a minute
};
void PrintTo(const CoolDownCase& c, std::ostream* os) { *os << c.speed << " km/h"; }
class CoolDownTest : public SpawnerTest, public ::testing::WithParamInterface<CoolDownCase> {};

TEST_P(CoolDownTest, MeasuredInDistanceDriven) {
    const CoolDownCase c = GetParam();
    MakeBus(c.speed);
    MakeSpawner(eGameMode::FUEL);
    // Equal bounds leave nothing to chance, so the first wave can be foretold to the frame. They
    // are set before the first step, so the first cool-down is already drawn from them.
    spawner->minCD = spawner->maxCD = 0.1f;
    std::vector<int> waves;
    Run(3600, &waves);
    if (c.firstWaveFrame < 0) {
        EXPECT_TRUE(waves.empty());
        EXPECT_FLOAT_EQ(spawner->cdValue, 0.1f);
    } else {
        ASSERT_FALSE(waves.empty());
        EXPECT_NEAR(waves[0], c.firstWaveFrame, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, CoolDownTest,
                         ::testing::Values(CoolDownCase{30, 600},   // 0.1 x 3000 / 30 = 10 s
                                           CoolDownCase{60, 300},   // 5 s
                                           CoolDownCase{0, -1}));   // a standing bus gets no traffic

TEST_F(SpawnerTest, FuelCoolDownIsDrawnBetweenTheBounds) {
    MakeBus(60);
    MakeSpawner(eGameMode::FUEL);
    spawner->minCD = 0.2f;
    spawner->maxCD = 0.3f;
    float lo = 1.0f, hi = 0.0f;
    // For an even draw, the chance that 500 tries all miss the lowest tenth of the range, 0.20 to
    // 0.21, is 0.9^500, so the two inner checks do not fail by bad luck.
    for (int i = 0; i < 500; ++i) {
        spawner->ResetCoolDown();
        lo = std::min(lo, spawner->cdValue);
        hi = std::max(hi, spawner->cdValue);
    }
    EXPECT_GE(lo, 0.2f);
    EXPECT_LE(hi, 0.3f);
    EXPECT_LT(lo, 0.21f);
    EXPECT_GT(hi, 0.29f);
    EXPECT_FLOAT_EQ(spawner->minCD, 0.2f);  // only the rush mode forces the bounds
}

TEST_F(SpawnerTest, PauseAndGameOverFreezeTheCoolDown) {
    MakeBus(60);
    MakeSpawner(eGameMode::RUSH);
    std::vector<int> waves;
    Run(10, &waves);
    UIManager::GameState = eGameState::STATE_PAUSE;
    Run(300, &waves);
    EXPECT_TRUE(waves.empty());
    UIManager::GameState = eGameState::STATE_PLAYING;
    // Ten frames were driven before the pause, so the wave is due 140 frames into this call. The
    // one after it would come near 290, past the 200 run here, hence exactly one.
    Run(200, &waves);
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_NEAR(waves[0], 140, 1);  // 150 frames of driving, the paused ones not counted
    UIManager::GameState = eGameState::STATE_OVER;
    waves.clear();
    Run(600, &waves);
    EXPECT_TRUE(waves.empty());
}

struct TutorialCase {
    eGameMode mode;
    const char* key;
    const char* otherKey;
};
void PrintTo(const TutorialCase& c, std::ostream* os) { *os << ToString(c.mode); }
class TutorialFlagTest : public SpawnerTest, public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(TutorialFlagTest, IdleUntilTheTutorialEnds) {
    const TutorialCase c = GetParam();
    EXPECT_STREQ(TutorialKey(c.mode), c.key);
    MakeBus(60);
    prefs().SetInt(c.otherKey, 1);  // another mode's flag does not count
    MakeSpawner(c.mode, 9, false);
    std::vector<int> waves;
    Run(1200, &waves);
    EXPECT_TRUE(waves.empty());
    EXPECT_FLOAT_EQ(spawner->cdValue, 0.0f);

    spawner->Spawn(0, 1);  // the tutorial's own vehicles count
    spawner->Spawn(3, 2);
    EXPECT_EQ(spawner->totalAI, 2);
    EXPECT_EQ(spawner->totalLabel->text, "2");

    // The mode's flag in the preferences is still unset here: a cool-down above 0 is what gets the
    // waves going, not a second look at the flag.
    spawner->ResetCoolDown();  // the tutorial ends
    Run(1200, &waves);
    EXPECT_FALSE(waves.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, TutorialFlagTest,
                         ::testing::Values(TutorialCase{eGameMode::FUEL, "FinishTut", "FinishTwoTut"},
                                           TutorialCase{eGameMode::RUSH, "FinishTimerTut", "FinishTut"},
                                           TutorialCase{eGameMode::TWO_WAY, "FinishTwoTut", "FinishTimerTut"}));

// ---- waves

struct WaveCase {
    eGameMode mode;
    float distance;
    int low, high;  // sizes drawn from [low, high)
};
void PrintTo(const WaveCase& c, std::ostream* os) { *os << ToString(c.mode) << " at " << c.distance; }
class WaveSizeTest : public SpawnerTest, public ::testing::WithParamInterface<WaveCase> {};

TEST_P(WaveSizeTest, SizeFollowsTheRunDistance) {
    const WaveCase c = GetParam();
    int low = 0, high = 0;
    AIManager::WaveSize(c.distance, c.mode, low, high);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);

    MakeBus(1200);  // a wave every few frames
    MakeSpawner(c.mode);
    // At speed 1200 a cool-down of 0.02 lasts 0.02 x 3000 / 1200 = 0.05 s, or 3 frames. In RUSH
    // the spawner puts its own 0.05 back, about 7.5 frames, which still gives far more than 60
    // waves in 1500 frames.
    spawner->minCD = spawner->maxCD = 0.02f;
    Distance(c.distance);
    std::vector<int> sizes;
    Run(1500, nullptr, &sizes, true);
    ASSERT_GE(sizes.size(), 60u);
    std::set<int> seen(sizes.begin(), sizes.end());
    std::set<int> expected;
    for (int n = c.low; n < c.high; ++n) expected.insert(n);
    EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Distances, WaveSizeTest,
                         ::testing::Values(WaveCase{eGameMode::FUEL, 1.0f, 1, 4},
                                           WaveCase{eGameMode::FUEL, 1.999f, 1, 4},
                                           WaveCase{eGameMode::FUEL, 2.0f, 2, 5},
                                           WaveCase{eGameMode::FUEL, 2.5f, 2, 5},
                                           WaveCase{eGameMode::FUEL, 2.51f, 3, 5},
                                           WaveCase{eGameMode::TWO_WAY, 2.2f, 2, 5},
                                           WaveCase{eGameMode::TWO_WAY, 0.5f, 1, 4},
                                           WaveCase{eGameMode::RUSH, 1.0f, 2, 4},
                                           WaveCase{eGameMode::RUSH, 2.2f, 2, 4},
                                           WaveCase{eGameMode::RUSH, 3.0f, 3, 4}));

TEST_F(SpawnerTest, NoTwoVehiclesOfAWaveShareALane) {
    MakeSpawner(eGameMode::FUEL);
    for (int wave = 0; wave < 100; ++wave) {
        spawner->Spawn(1 + wave % 4);
        std::set<float> xs;
        for (host::GameObject* g : Vehicles()) {
            const glm::vec3 p = g->transform().position();
            EXPECT_FLOAT_EQ(p.y, 1.0f);
            EXPECT_FLOAT_EQ(p.z, 300.0f);
            xs.insert(p.x);
        }
        // Two vehicles in one lane would have the same x and fall together in the set, leaving it
        // smaller than the wave. The exact comparison below works because 3.5 and 10.5 have exact
        // binary values.
        ASSERT_EQ(xs.size(), static_cast<size_t>(1 + wave % 4));
        for (float x : xs) EXPECT_TRUE(x == -10.5f || x == -3.5f || x == 3.5f || x == 10.5f) << x;
        ClearVehicles();
    }
    spawner->totalAI = 0;
    spawner->Spawn(6);  // more than there are lanes: one per lane
    EXPECT_EQ(Vehicles().size(), 4u);
    EXPECT_EQ(spawner->totalAI, 4);
}

TEST_F(SpawnerTest, TwoWayVehiclesRightOfTheCentreFaceTheBus) {
    const glm::quat facing = host::Transform::Euler({0.0f, -180.0f, 0.0f});
    const glm::quat along(1.0f, 0.0f, 0.0f, 0.0f);
    for (eGameMode mode : {eGameMode::TWO_WAY, eGameMode::FUEL, eGameMode::RUSH}) {
        MakeSpawner(mode);
        for (int wave = 0; wave < 10; ++wave) {
            spawner->Spawn(4);
            for (host::GameObject* g : Vehicles()) {
                const bool oncoming = mode == eGameMode::TWO_WAY && g->transform().position().x > 0.0f;
                EXPECT_TRUE(SameRotation(g->transform().rotation(), oncoming ? facing : along))
                    << ToString(mode) << " x " << g->transform().position().x;
            }
            ClearVehicles();
        }
        // the tutorial's placement faces along the road whatever the lane
        spawner->Spawn(0, 2);
        ASSERT_EQ(Vehicles().size(), 1u);
        EXPECT_FLOAT_EQ(Vehicles()[0]->transform().position().x, 3.5f);
        EXPECT_TRUE(SameRotation(Vehicles()[0]->transform().rotation(), along));
        ClearVehicles();
        rt->DestroyImmediate(spawner->gameObject());
    }
}

TEST_F(SpawnerTest, TemplateChoiceIsWeighted) {
    MakeSpawner(eGameMode::FUEL, 9);
    std::map<std::string, int> count;
    // The shares are 0.7 for T0 to T2 together, 0.2 for T3 to T7 together and 0.1 for T8. Over
    // 6000 draws their chance spread is about 0.004 to 0.006, so each tolerance below is more than
    // four times that.
    const int n = 6000;
    for (int i = 0; i < n; ++i) {
        spawner->Spawn(1);
        for (host::GameObject* g : Vehicles()) ++count[g->name];
        ClearVehicles();
    }
    int ordinary = 0, group = 0;
    for (int i = 0; i < 3; ++i) ordinary += count["T" + std::to_string(i)];
    for (int i = 3; i < 8; ++i) {
        group += count["T" + std::to_string(i)];
        EXPECT_GT(count["T" + std::to_string(i)], 0);
    }
    EXPECT_NEAR(count["T8"] / double(n), 0.1, 0.02);
    EXPECT_NEAR(group / double(n), 0.2, 0.025);
    EXPECT_NEAR(ordinary / double(n), 0.7, 0.025);
    EXPECT_EQ(ordinary + group + count["T8"], n);
}

TEST_F(SpawnerTest, ShortOrMissingTemplatesNeverFail) {
    MakeSpawner(eGameMode::FUEL, 3);
    // With three templates instead of nine, 200 waves of two must still add exactly 400: a draw
    // that lands on a missing template has to end in one that exists rather than lose the vehicle.
    for (int i = 0; i < 200; ++i) spawner->Spawn(2);
    for (host::GameObject* g : Vehicles()) EXPECT_TRUE(g->name == "T0" || g->name == "T1" || g->name == "T2");
    EXPECT_EQ(spawner->totalAI, 400);

    spawner->traffic.clear();
    spawner->Spawn(3);
    spawner->Spawn(0, 1);
    EXPECT_EQ(spawner->totalAI, 400);

    // From here on the spawner is a new one with its own count, so the 400 above do not carry
    // over. A refused lane or template index leaves a log line and no vehicle.
    MakeSpawner(eGameMode::FUEL, 9);
    spawner->Spawn(0, 4);   // no such lane
    spawner->Spawn(9, 0);   // no such template
    spawner->Spawn(-1, 0);
    EXPECT_EQ(spawner->totalAI, 0);
    EXPECT_TRUE(host::Log::Contains("no lane 4"));
    EXPECT_TRUE(host::Log::Contains("no traffic template 9"));
}

TEST_F(SpawnerTest, LabelShowsTheLiveCount) {
    RunStatistics& stats = CountStatistics();
    MakeSpawner(eGameMode::FUEL);
    spawner->Spawn(3);
    EXPECT_EQ(spawner->totalLabel->text, "3");
    // ShowTotalAI takes a change, not a new total: 3 - 1 - 1 = 1. The run statistics count spawns
    // and stay at 3 when vehicles go.
    spawner->ShowTotalAI(-1);
    spawner->ShowTotalAI(-1);
    EXPECT_EQ(spawner->totalAI, 1);
    EXPECT_EQ(spawner->totalLabel->text, "1");
    EXPECT_EQ(stats.trafficSpawned, 3);
}

}  // namespace
