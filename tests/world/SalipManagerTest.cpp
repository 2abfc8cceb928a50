// Close overtakes: the bonus zone and the passing-sound zone on the bus, and the label that
// rises above the bus.
#include "WorldFixture.h"
#include "common/GamePrinters.h"
#include "common/GameStatics.h"
#include "host/AudioRecording.h"
#include "scenes/TrafficBuilder.h"
#include "world/AIBusController.h"
#include "world/AIController.h"
#include "world/AIManager.h"
#include "world/ObjectPoolExtensions.h"
#include "world/BonusCoinAnimation.h"
#include "world/BonusCoinInfo.h"
#include "world/SalipManager.h"
#include "world/TakeOver.h"

#include <string>
#include <vector>

namespace {

// Checks what a close overtake yields: bonus coins, an event, a rising label, a counted statistic
// and a sound. Build puts the bus, a disabled ScoreManager and the traffic on the road and
// subscribes `heard` to the overtake event. Vehicle then supplies a copy whose collider is handed
// to a zone's OnTriggerExit, or which the physics steps see leaving the zones. After some frames
// the tests read the statics, the live labels and the recorded audio. Game mode and camera setting
// are chosen before Build.
constexpr float kFrame = 1.0f / 60.0f;

class SalipTest : public worldtest::WorldFixture {
protected:
    // The mode is set last, so the reset cannot undo it; a test that needs another mode overwrites
    // it before calling Build.
    void SetUp() override {
        WorldFixture::SetUp();
        testcommon::ResetGameStatics();
        GameManager::MODE = eGameMode::FUEL;
    }
    void TearDown() override {
        WorldFixture::TearDown();
        testcommon::ResetGameStatics();
    }
    // The bus at `x` with the traffic's zones and label, and the traffic templates.
    void Build(float x = -3.5f) {
        MakeBus(0, {x, 0.0f, 0.0f});
        {
            host::BuildScope build;
            auto* score = rt->CreateObject("ScoreManager")->AddComponent<ScoreManager>();
            score->SetEnabled(false);  // only the bonus coins are read here
        }
        traffic = scenes::BuildTraffic(*rt, car->gameObject());
        ASSERT_NE(traffic.salip, nullptr);
        ASSERT_NE(traffic.takeOver, nullptr);
        heard.clear();
        // The lambda keeps `this`, so the event must not be raised once the fixture is gone.
        // `heard` is cleared just before, so it holds the values raised after Build, in order.
        SalipManager::onOvertake.Add(this, [this](float v) { heard.push_back(v); });
    }
    // A copy of the template named `name` (its motion model off).
    host::GameObject* Vehicle(const std::string& name, glm::vec3 at) {
        for (CarControl* t : traffic.templates)
            if (t->gameObject()->name == name) {
                // Switched off on the template before the copy is taken, so the copy starts that
                // way; the template stays off for later calls.
                t->SetEnabled(false);
                return ObjectPoolExtensions::Spawn(t, at)->gameObject();
            }
        ADD_FAILURE() << "no template " << name;
        return nullptr;
    }
    std::vector<BonusCoinInfo*> Labels() {
        std::vector<BonusCoinInfo*> out;
        host::FindObjectsOfType(out);
        return out;
    }
    host::RecordingBackend& audio() { return *rt->audio().recording(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Step(kFrame);
    }

    scenes::Traffic traffic;
    std::vector<float> heard;
};

struct OvertakeCase {
    eGameMode mode;
    float busX;
    float speed;
    const char* vehicle;
    int bonus;  // 0: not an overtake
};
void PrintTo(const OvertakeCase& c, std::ostream* os) { *os << ToString(c.mode) << ", " << c.vehicle << " at x " << c.busX << ", speed " << c.speed; }
class OvertakeTest : public SalipTest, public ::testing::WithParamInterface<OvertakeCase> {};

// The exit is reported by hand with the vehicle still 100 units ahead, so the outcome rests on the
// values of the case and no drive past has to be simulated.
TEST_P(OvertakeTest, BonusByTankerAndLane) {
    const OvertakeCase c = GetParam();
    GameManager::MODE = c.mode;
    Build(c.busX);
    RunStatistics& stats = CountStatistics();
    host::GameObject* v = Vehicle(c.vehicle, {c.busX, 0.0f, 100.0f});
    car->speed = c.speed;
    // A start of 3 tells adding from overwriting: a doubled tanker must end at 3 + 10 = 13, not at
    // 10.
    ScoreManager::SetBonusCoin(3);
    traffic.salip->OnTriggerExit(*v->GetComponent<host::BoxCollider>());
    // One frame is far shorter than a label's rise of 0.7 s or more, so a label made by the exit
    // is still there to be found.
    Frames(1);
    if (c.bonus == 0) {
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(ScoreManager::BonusCoin(), 3);
        EXPECT_TRUE(Labels().empty());
        EXPECT_EQ(stats.overtakes, 0);
        return;
    }
    EXPECT_EQ(heard, std::vector<float>{1.0f}) << "raised with 1 whatever the bonus";
    EXPECT_EQ(traffic.salip->bonus, c.bonus);
    EXPECT_EQ(ScoreManager::BonusCoin(), 3 + c.bonus);
    EXPECT_EQ(stats.overtakes, 1);
    const std::vector<BonusCoinInfo*> labels = Labels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->value->text, "+" + std::to_string(c.bonus)) << "the label shows the bonus after doubling";
    EXPECT_EQ(labels[0]->gameObject()->parent(), car->gameObject());
    EXPECT_TRUE(audio().WasStarted("GetBonusCoin"));
}

// The rows bracket the speed limit, 69.9 refused and 70.0 accepted, and give 1 for an ordinary
// vehicle and 5 for the tanker. Two-way mode doubles these at x 3.5, to 2 and 10, and leaves the
// tanker's 5 as it is at -3.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, OvertakeTest,
    ::testing::Values(OvertakeCase{eGameMode::FUEL, -3.5f, 69.9f, "Sedan", 0},
                      OvertakeCase{eGameMode::FUEL, -3.5f, 70.0f, "Sedan", 1},
                      OvertakeCase{eGameMode::FUEL, -3.5f, 70.0f, "Truk Pertamina", 5},
                      OvertakeCase{eGameMode::RUSH, 3.5f, 95.0f, "Bus", 1},
                      OvertakeCase{eGameMode::FUEL, 3.5f, 70.0f, "Truk Pertamina", 5},  // no doubling outside two-way
                      OvertakeCase{eGameMode::TWO_WAY, 3.5f, 70.0f, "Sedan", 2},
                      OvertakeCase{eGameMode::TWO_WAY, 3.5f, 70.0f, "Truk Pertamina", 10},
                      OvertakeCase{eGameMode::TWO_WAY, -3.5f, 70.0f, "Truk Pertamina", 5},
                      OvertakeCase{eGameMode::TWO_WAY, 3.5f, 69.9f, "Truk Pertamina", 0}));

// The kid's name contains "Pertamina" and the bus runs above 70, so the tag "Kid" is what must
// keep both zones quiet.
TEST_F(SalipTest, OnlyVehiclesCount) {
    Build();
    car->speed = 80.0f;
    host::GameObject* kid;
    {
        host::BuildScope build;
        kid = rt->CreateObject("Pertamina kids");
        kid->tag = "Kid";
        kid->AddComponent<host::BoxCollider>();
    }
    traffic.salip->OnTriggerExit(*kid->GetComponent<host::BoxCollider>());
    traffic.takeOver->OnTriggerExit(*kid->GetComponent<host::BoxCollider>());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(ScoreManager::BonusCoin(), 0);
    EXPECT_FALSE(audio().WasStarted("TakeOver"));
}

// The same collider leaves twice, first just under the limit and then at it, so a refused exit
// must not use the vehicle up.
TEST_F(SalipTest, PassingSoundAtSeventy) {
    Build();
    host::GameObject* v = Vehicle("Sedan", {-3.5f, 0.0f, 100.0f});
    auto* box = v->GetComponent<host::BoxCollider>();
    car->speed = 69.9f;
    traffic.takeOver->OnTriggerExit(*box);
    EXPECT_EQ(audio().CountStarted("TakeOver"), 0);
    car->speed = 70.0f;
    traffic.takeOver->OnTriggerExit(*box);
    EXPECT_EQ(audio().CountStarted("TakeOver"), 1);
    EXPECT_TRUE(heard.empty()) << "the passing zone pays nothing";
}

TEST_F(SalipTest, PassingATankerInTheSceneCountsWhenItLeavesTheZone) {
    GameManager::MODE = eGameMode::TWO_WAY;
    Build(3.5f);
    SetSpeed(90);
    host::GameObject* tanker = Vehicle("Truk Pertamina", {3.5f, 0.0f, 0.0f});  // inside both zones
    // The tanker has to be registered as inside before it can leave; being inside pays nothing
    // yet.
    Frames(2);
    EXPECT_TRUE(heard.empty());
    // Moving the tanker back stands in for the bus driving on. The exit pays 5 doubled to 10, for
    // x 3.5 in two-way mode, and is reported once although two frames follow.
    tanker->transform().SetPosition({3.5f, 0.0f, -60.0f});  // the bus has passed it
    Frames(2);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(ScoreManager::BonusCoin(), 10);
    EXPECT_EQ(audio().CountStarted("TakeOver"), 1);
}

struct RiseCase {
    int cam;
    float seconds;  // about how long the label takes to rise
};
void PrintTo(const RiseCase& c, std::ostream* os) { *os << "camera " << c.cam; }
class LabelRiseTest : public SalipTest, public ::testing::WithParamInterface<RiseCase> {};

TEST_P(LabelRiseTest, RisesFromSevenAndGoes) {
    const RiseCase c = GetParam();
    prefs().SetInt("Cam", c.cam);
    Build();
    host::GameObject* v = Vehicle("Sedan", {-3.5f, 0.0f, 100.0f});
    car->speed = 75.0f;
    traffic.salip->OnTriggerExit(*v->GetComponent<host::BoxCollider>());
    traffic.salip->OnTriggerExit(*v->GetComponent<host::BoxCollider>());  // each overtake has its own label
    Frames(1);
    std::vector<BonusCoinInfo*> labels = Labels();
    ASSERT_EQ(labels.size(), 2u);
    BonusCoinInfo* label = labels[0];
    EXPECT_TRUE(label->isAnimate);
    EXPECT_FLOAT_EQ(label->transform().localPosition.z, 7.0f);
    EXPECT_GE(label->transform().localPosition.y, 7.0f);
    // Even the quick rise covers 1.5 units in about 42 frames, some 0.036 a frame on average, so
    // one frame stays well below 0.1.
    EXPECT_LT(label->transform().localPosition.y, 7.1f);
    int frames = 1;
    float lastY = label->transform().localPosition.y;
    // Ends when both labels have gone; the bound of 600 frames, ten seconds, stops the loop if one
    // stays.
    while (!Labels().empty() && frames < 600) {
        Frames(1);
        ++frames;
        // The label may have gone in the frame just played, so its height is read only while a
        // label is still found.
        if (!Labels().empty()) {
            EXPECT_GT(label->transform().localPosition.y, lastY);
            lastY = label->transform().localPosition.y;
        }
    }
    // A tenth of a second is six frames: 1.4 s allows 78 to 90 frames and 0.7 s allows 36 to 48.
    EXPECT_NEAR(frames / 60.0f, c.seconds, 0.1f);
    EXPECT_NEAR(lastY, 8.5f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cameras, LabelRiseTest,
                         ::testing::Values(RiseCase{0, 1.4f}, RiseCase{1, 1.4f}, RiseCase{2, 0.7f}));

TEST_F(SalipTest, AnimationEndSwitchesItsObjectOff) {
    host::BuildScope build;
    host::GameObject* g = rt->CreateObject("Coin");
    auto* anim = g->AddComponent<BonusCoinAnimation>();
    anim->Deactivate();
    EXPECT_FALSE(g->activeSelf());
}

TEST_F(SalipTest, BuiltInTemplatesFollowTheSpawnersOrder) {
    Build();
    ASSERT_GE(traffic.templates.size(), 7u);
    const std::string last = traffic.templates.back()->gameObject()->name;
    EXPECT_NE(last.find("Pertamina"), std::string::npos) << "the last template is the tanker";
    int buses = 0;
    for (CarControl* t : traffic.templates) {
        EXPECT_EQ(t->gameObject()->tag, "Vehicle");
        ASSERT_NE(t->GetComponent<AIController>(), nullptr);
        if (t->GetComponent<AIBusController>()) ++buses;
    }
    EXPECT_GE(buses, 1) << "traffic buses among them";
    EXPECT_EQ(traffic.manager->traffic.size(), traffic.templates.size());
    // the road's obstacle colliders: beyond the outer lanes and at the centre line
    ASSERT_EQ(traffic.guards.size(), 3u);
    // The outer lane runs at x -10.5, so the guard has to stand between -18.5 and -13.5.
    EXPECT_GT(traffic.guards[0]->transform().position().x, -18.5f);
    EXPECT_LT(traffic.guards[0]->transform().position().x, -10.5f - 3.0f);
    EXPECT_FLOAT_EQ(traffic.guards[2]->transform().position().x, 0.0f);
    // The guards' active flags are read after a frame has run, with the mode still FUEL from
    // SetUp.
    Frames(1);
    EXPECT_TRUE(traffic.guards[0]->activeSelf());
    EXPECT_FALSE(traffic.guards[2]->activeSelf()) << "the centre line is open outside the two-way mode";
}

TEST_F(SalipTest, TwoWayRoadHasItsCentreLineCollider) {
    GameManager::MODE = eGameMode::TWO_WAY;
    Build();
    Frames(1);
    EXPECT_TRUE(traffic.guards[2]->activeSelf());
}

}  // namespace
