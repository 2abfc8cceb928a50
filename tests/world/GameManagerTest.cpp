/*
 * Checks how a run is set up from the preferences and how its fuel barrels follow one another
 * until game over. Each test sets its preferences first, because Build() makes the bus and then
 * the world, and the mode is read there. Steps of the runtime then move the run on: a barrel that
 * is collected or missed places the next one, and totalFuel counts up with each placing. MODE,
 * GameState and the save record are static, so tests set the values they depend on.
 */
#include "WorldFixture.h"
#include "common/GamePrinters.h"
#include "host/Animator.h"
#include "host/Physics.h"
#include "host/Ui.h"
#include "host/UiWidgets.h"
#include "host/Render.h"
#include "scenes/WorldBuilder.h"
#include "services/MemoryManager.h"
#include "world/FloatingItem.h"
#include "world/FuelObject.h"

#include <algorithm>
#include <vector>

namespace {

// Adds the record, the bus with its parts and the built world to the shared fixture. The pointers
// in world are empty until Build() has run.
class GameManagerTest : public worldtest::WorldFixture {
protected:
    // A record with buses 0-3 owned and the special body of bus 3 only.
    void Record() {
        SaveLoad::data = SaveLoad::NewRecord(5, 2);
        for (int i = 0; i < 4; ++i) SaveLoad::data->unlocked[static_cast<size_t>(i)] = true;
        SaveLoad::data->unlocked[4] = false;
        (*SaveLoad::data->shdUnlocked)[3] = true;
        // The component is switched off inside the same scope that creates it, before it can
        // start.
        host::BuildScope build;
        auto* mm = rt->CreateObject("MemoryManager")->AddComponent<MemoryManager>();
        mm->SetEnabled(false);  // keeps the record above instead of loading the file
    }
    // The bus with a renderer and a brake-lamp group, then the world around it. Every
    // mode's tutorial has been played, so the score counts and the fuel drains.
    void Build(int speed = 0, glm::vec3 at = glm::vec3(0.0f)) {
        for (const char* key : {"FinishTut", "FinishTimerTut", "FinishTwoTut"}) prefs().SetInt(key, 1);
        MakeBus(speed, at);
        // The bus parts and the world are made in one scope, so the renderer, the collider and the
        // brake lamp are already there when the world's components start.
        host::BuildScope build;
        player->gameObject()->AddComponent<host::MeshRenderer>("Bus_DEF", nullptr);
        auto* box = player->gameObject()->AddComponent<host::BoxCollider>();
        box->size = {5.2f, 6.6f, 22.0f};
        box->center = {0, 3.3f, 0};
        host::GameObject* brake = rt->CreateObject("BrakeLamp", player->gameObject());
        player->brake = brake;
        world = scenes::BuildWorld(*rt, player->gameObject());
    }
    // Lists the live barrels: those standing in the scene first, then those riding on the bus,
    // since a collected barrel becomes a child of the bus. Objects already marked for destruction
    // are left out, so a barrel on its way out is not counted beside its successor.
    std::vector<FuelObject*> Barrels() {
        std::vector<FuelObject*> out;
        for (auto& r : rt->activeScene().roots())
            if (auto* f = r->GetComponent<FuelObject>(); f && !r->pendingDestroy()) out.push_back(f);
        for (auto& r : player->gameObject()->children())
            if (auto* f = r->GetComponent<FuelObject>(); f && !r->pendingDestroy()) out.push_back(f);
        return out;
    }
    scenes::World world;
};

// One row of the mode table: before is put into the static MODE ahead of the build, and after is
// what the build must leave there.
struct ModeCase {
    bool present;
    int value;
    eGameMode before, after;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << (c.present ? "Mode " + std::to_string(c.value) : std::string("no Mode")) << " after " << ToString(c.before); }
class GameModeTest : public GameManagerTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(GameModeTest, ModeFromThePreference) {
    const ModeCase c = GetParam();
    GameManager::MODE = c.before;
    // Written only when the row asks for it, because a missing key is a case of its own.
    if (c.present) prefs().SetInt("Mode", c.value);
    Build();
    EXPECT_EQ(GameManager::MODE, c.after);
    EXPECT_EQ(GameManager::Instance.get(), world.game);
}

// A missing key gives FUEL, 1 gives RUSH and 2 gives TWO_WAY. An unknown number such as 7 leaves
// the mode as it was, which is why it appears with two different starting modes.
INSTANTIATE_TEST_SUITE_P(Modes, GameModeTest,
                         ::testing::Values(ModeCase{false, 0, eGameMode::RUSH, eGameMode::FUEL},
                                           ModeCase{true, 1, eGameMode::FUEL, eGameMode::RUSH},
                                           ModeCase{true, 2, eGameMode::FUEL, eGameMode::TWO_WAY},
                                           ModeCase{true, 7, eGameMode::RUSH, eGameMode::RUSH},
                                           ModeCase{true, 7, eGameMode::TWO_WAY, eGameMode::TWO_WAY},
                                           ModeCase{true, -1, eGameMode::FUEL, eGameMode::FUEL}));

TEST_F(GameManagerTest, FreshProcessStartsInRush) {
    EXPECT_EQ(GameManager::MODE, eGameMode::RUSH);
    EXPECT_STREQ(ToString(eGameMode::TWO_WAY), "TWO_WAY");
    // A value outside the enum still gets a printable name.
    EXPECT_STREQ(ToString(static_cast<eGameMode>(9)), "RUSH");
}

// One row: the chosen bus and body, then the mesh, the index into busMaterial, the brake lamp's
// height scale and the body preference expected afterwards.
struct BodyCase {
    int bus, body;
    std::string mesh;
    size_t paint;
    float brakeY;
    int bodyAfter;
};
void PrintTo(const BodyCase& c, std::ostream* os) { *os << "bus " << c.bus << ", body " << c.body; }
class BusBodyTest : public GameManagerTest, public ::testing::WithParamInterface<BodyCase> {};

// An owned special body keeps its mesh and a taller brake lamp, 1.2 instead of 1. Bus 2 with body
// 1 falls back to the default mesh with its own paint 2, and the body preference is reset to 0.
// Locked bus 4 is shown with paint 0, while its preference stays 4.
TEST_P(BusBodyTest, BodyAndPaintOfTheChosenBus) {
    const BodyCase c = GetParam();
    Record();
    prefs().SetInt("Bus", c.bus);
    prefs().SetInt("BusBody", c.body);
    Build();
    rt->Step(0.02f);
    auto* renderer = player->gameObject()->GetComponent<host::MeshRenderer>();
    EXPECT_EQ(renderer->mesh, c.mesh);
    EXPECT_EQ(renderer->sharedMaterial, world.game->busMaterial[c.paint]);
    EXPECT_FLOAT_EQ(player->brake->transform().localScale.y, c.brakeY);
    EXPECT_EQ(prefs().GetInt("BusBody", -1), c.bodyAfter);
    EXPECT_EQ(prefs().GetInt("Bus", -1), c.bus);  // a locked choice is not rewritten
}

INSTANTIATE_TEST_SUITE_P(Bodies, BusBodyTest,
                         ::testing::Values(BodyCase{3, 1, "Bus_SHD", 3, 1.2f, 1},  // owned special body
                                           BodyCase{3, 0, "Bus_DEF", 3, 1.0f, 0},
                                           BodyCase{2, 1, "Bus_DEF", 2, 1.0f, 0},  // not owned: reset
                                           BodyCase{4, 0, "Bus_DEF", 0, 1.0f, 0},  // locked bus: bus 0
                                           BodyCase{4, 1, "Bus_DEF", 0, 1.0f, 0}));

TEST_F(GameManagerTest, AtLeastSeventeenPaints) {
    Build();
    EXPECT_GE(world.game->busMaterial.size(), 17u);
}

// ---- the fuel chain

class FuelChainStartTest : public GameManagerTest, public ::testing::WithParamInterface<int> {};

// Placing the first barrel takes totalFuel from 1 to 2, so the number always belongs to the barrel
// that comes next. In the other modes it stays at 1.
TEST_P(FuelChainStartTest, FuelModeStartsTheChainAt800OtherModesHaveNoBarrels) {
    const int mode = GetParam();
    prefs().SetInt("Mode", mode);
    Build();
    rt->Step(0.02f);
    const auto barrels = Barrels();
    if (mode == 0) {
        ASSERT_EQ(barrels.size(), 1u);
        const glm::vec3 p = barrels[0]->transform().position();
        EXPECT_FLOAT_EQ(p.z, 800.0f);
        // The tolerance is for the bobbing, which has already run for one frame.
        EXPECT_NEAR(p.y, world.fuelBarrel->transform().position().y, 0.1f) << "at the barrels' height, bobbing";
        // Compared exactly, because the barrel stands on one of the listed lanes and not between
        // them.
        EXPECT_NE(std::find(world.game->xSpawnPosition.begin(), world.game->xSpawnPosition.end(), p.x),
                  world.game->xSpawnPosition.end());
        EXPECT_EQ(world.game->totalFuel, 2);
    } else {
        EXPECT_TRUE(barrels.empty());
        EXPECT_EQ(world.game->totalFuel, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FuelChainStartTest, ::testing::Values(0, 1, 2));

// The new barrel stands at 800 × distance + 800 × totalFuel. With distance 0.5 and totalFuel 2
// that is 400 + 1600 = 2000.
TEST_F(GameManagerTest, NextBarrelIsShiftedByTheDistanceDriven) {
    prefs().SetInt("Mode", 0);
    Build();
    rt->Step(0.02f);
    world.score->distance = 0.5f;
    // Called directly with no step in between, so the distance set above is the one used and the
    // new barrel has not begun to bob.
    world.game->SpawnFuel();
    const auto barrels = Barrels();
    ASSERT_EQ(barrels.size(), 2u);
    EXPECT_FLOAT_EQ(barrels[1]->transform().position().z, 800.0f * 0.5f + 800.0f * 2.0f);
    EXPECT_FLOAT_EQ(barrels[1]->transform().position().y, world.fuelBarrel->transform().position().y);
    EXPECT_EQ(world.game->totalFuel, 3);
}

class FuelRideTest : public GameManagerTest, public ::testing::WithParamInterface<int> {};

// Follows one barrel from the touch to its replacement. The health rises at the touch, but the
// next barrel is placed only when the ride is over.
TEST_P(FuelRideTest, CollectedBarrelRefillsRidesAlongThenPlacesTheNext) {
    const int cam = GetParam();
    prefs().SetInt("Mode", 0);
    prefs().SetInt("Cam", cam);
    Build(40, {10.5f, 0, 0});
    rt->Step(0.02f);
    player->maxHealth = 3.0f;
    player->health = 2.0f;
    FuelObject* barrel = Barrels().at(0);
    // The Ref turns false once the barrel is destroyed; the raw pointer must not be used after
    // that.
    host::Ref<FuelObject> ref(barrel);
    // drive the bus into the barrel's lane, just short of it; the physics finds the touch
    player->transform().SetPosition({barrel->transform().position().x, 0, 795.0f});
    rt->Step(0.02f);
    ASSERT_TRUE(barrel->collected());
    EXPECT_NEAR(player->health, 2.2f, 0.001f);  // less this frame's fuel drain
    EXPECT_EQ(barrel->gameObject()->parent(), player->gameObject());
    EXPECT_EQ(barrel->transform().localPosition, FuelObject::kRidePosition);
    // Left on, the bobbing would keep moving the barrel away from its place on the bus.
    EXPECT_FALSE(barrel->floatItem->enabled());
    EXPECT_EQ(world.game->totalFuel, 2);  // not at contact

    // The ride lasts half a second in camera view 2 and one second in view 0.
    const float ride = cam == 2 ? 0.5f : 1.0f;
    // Stops just short of the end: for a one-second ride 48 steps make 0.96 s. The five steps that
    // follow bring it to 1.06 s, past the end.
    for (float t = 0.0f; t < ride - 0.05f; t += 0.02f) rt->Step(0.02f);
    EXPECT_TRUE(ref);
    EXPECT_EQ(world.game->totalFuel, 2);
    for (int i = 0; i < 5; ++i) rt->Step(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.game->totalFuel, 3);
    const auto barrels = Barrels();
    ASSERT_EQ(barrels.size(), 1u);
    // With totalFuel at 2 the next barrel stands at 1600 plus the shift for the distance driven,
    // hence more than 1600.
    EXPECT_GT(barrels[0]->transform().position().z, 1600.0f);
}

INSTANTIATE_TEST_SUITE_P(CameraViews, FuelRideTest, ::testing::Values(0, 2));

// Two touches of one barrel must count as one, otherwise it would refill twice and place two
// successors.
TEST_F(GameManagerTest, RefillIsClampedAndASecondColliderTakesNothing) {
    prefs().SetInt("Mode", 0);
    Build();
    rt->Step(0.02f);
    player->maxHealth = 3.0f;
    player->health = 2.9f;
    FuelObject* barrel = Barrels().at(0);
    auto* busCollider = player->gameObject()->GetComponent<host::BoxCollider>();
    barrel->OnTriggerEnter(*busCollider);
    barrel->OnTriggerEnter(*busCollider);  // the bumper touches as well
    // The refill of about 0.2 would take 2.9 past the maximum, so it stops at 3.
    EXPECT_FLOAT_EQ(player->health, 3.0f);
    // 60 steps make 1.2 s, longer than the ride in either camera view tested above.
    for (int i = 0; i < 60; ++i) rt->Step(0.02f);
    EXPECT_EQ(Barrels().size(), 1u);  // exactly one next barrel
    EXPECT_EQ(world.game->totalFuel, 3);
}

TEST_F(GameManagerTest, MissedBarrelIsReplacedWhenTheLimitReachesIt) {
    prefs().SetInt("Mode", 0);
    Build(0, {0, 0, 0});
    rt->Step(0.02f);
    FuelObject* barrel = Barrels().at(0);
    host::Ref<FuelObject> ref(barrel);
    const float x = barrel->transform().position().x;
    // the bus passes in a lane 7 units away, so only the zone behind it touches the barrel
    const float busX = x > 0 ? x - 7.0f : x + 7.0f;
    player->transform().SetPosition({busX, 0, 700.0f});
    rt->Step(0.02f);
    EXPECT_TRUE(ref);
    player->transform().SetPosition({busX, 0, 830.0f});  // the zone 30 behind reaches it
    rt->Step(0.02f);
    // A frame of no length lets the removal finish without moving anything.
    rt->Step(0.0f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.game->totalFuel, 3);
    ASSERT_EQ(Barrels().size(), 1u);
}

// The bus is placed at set distances before the barrel. The indicator blinks from just under 300
// down to 64 and hides below that. The state is played once per change, so the play count tells a
// repeat from a change.
TEST_F(GameManagerTest, IndicatorBlinksInside300AndHidesInside64) {
    prefs().SetInt("Mode", 0);
    Build(0, {0, 0, 0});
    // the indicator of the in-run screen: an image at the top and its animation
    host::Animator* anim;
    host::RectTransform* rect;
    {
        host::BuildScope build;
        host::GameObject* hud = rt->CreateObject("HUD");
        auto* ui = hud->AddComponent<UIManager>();
        host::GameObject* indicator = rt->CreateObject("BarrelIndicator", hud);
        rect = indicator->AddComponent<host::RectTransform>();
        rect->anchoredPosition = {0.0f, -120.0f};
        ui->barrelImage = indicator->AddComponent<host::Image>();
        anim = indicator->AddComponent<host::Animator>();
        ui->barrelIndicatorAnim = anim;
    }
    rt->Step(0.02f);
    FuelObject* barrel = Barrels().at(0);
    const float bz = barrel->transform().position().z;
    // The indicator follows the barrel's lane, scaled by 11.5: a barrel at x = 2 would put it at
    // 23. Its height stays as it was set.
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 11.5f * barrel->transform().position().x);  // the barrel's lane
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, -120.0f);
    struct Step {
        // How far the bus stands before the barrel along z.
        float dz;
        bool shown;
        const char* state;  // the indicator's state after the frame
        int plays;          // states played so far
    };
    // The rows sit on both sides of each limit: 300 is still outside and 299 inside, 64 still
    // shows and 63 hides. The last row goes back to 200 and must blink again, the third state
    // played.
    for (Step s : {Step{800.0f, false, "", 0}, Step{300.0f, false, "", 0}, Step{299.0f, true, "Blink", 1},
                   Step{100.0f, true, "Blink", 1}, Step{64.0f, true, "Blink", 1}, Step{63.0f, false, "Hide", 2},
                   Step{10.0f, false, "Hide", 2}, Step{200.0f, true, "Blink", 3}}) {
        player->transform().SetPosition({30.0f, 0, bz - s.dz});  // off the road: no touch
        // A frame of no length runs the update while the distance stays exactly as set.
        rt->Step(0.0f);
        EXPECT_EQ(barrel->isShow, s.shown) << "dz " << s.dz;
        EXPECT_EQ(anim->currentState(), s.state) << "dz " << s.dz;
        EXPECT_EQ(anim->playCount(), s.plays) << "dz " << s.dz;
    }
}

// The two barrels are destroyed by the end of the run and not by a bus or a zone, so they must not
// place successors: totalFuel stays at the 3 it had reached.
TEST_F(GameManagerTest, GameOverRemovesEveryBarrel) {
    prefs().SetInt("Mode", 0);
    Build();
    rt->Step(0.02f);
    world.game->SpawnFuel();
    ASSERT_EQ(Barrels().size(), 2u);
    UIManager::GameState = eGameState::STATE_OVER;
    rt->Step(0.02f);
    EXPECT_TRUE(Barrels().empty());
    EXPECT_EQ(world.game->totalFuel, 3);  // no barrel replaced itself
}

TEST_F(GameManagerTest, GameOverEventReachesItsListenersOnce) {
    int heard = 0;
    GameManager::GameOver();  // no listener: nothing happens
    GameManager::OnGameOver.Add(this, [&] { ++heard; });
    GameManager::GameOver();
    EXPECT_EQ(heard, 1);
}

TEST(FloatingItem, BobsBetweenItsHeights) {
    host::Runtime rt;
    host::Log::SetEcho(false);
    FloatingItem* f;
    {
        host::BuildScope build;
        f = rt.CreateObject("Barrel")->AddComponent<FloatingItem>();
        f->speed = 1.0f;
        f->yPointPos = {1.0f, 1.5f};
    }
    // Checked before the first step: the target is set from yPointPos as soon as the build scope
    // closes, so the heights have to be assigned inside it.
    EXPECT_EQ(f->targetPosition.y, 1.0f);
    std::vector<int> indices;
    for (int i = 0; i < 200; ++i) {
        rt.Step(0.02f);
        // Notes the index only when it changes, so the list holds the turns and not the frames.
        if (indices.empty() || indices.back() != f->posIndex) indices.push_back(f->posIndex);
        // The small margin is for float rounding at the upper height.
        EXPECT_LE(f->transform().position().y, 1.5f + 1e-5f);
    }
    // up to 1 (within 0.1), then to 1.5, back to 1, ...
    ASSERT_GE(indices.size(), 4u);
    // The index must go 0, 1, 0, 1 and so on, which is i % 2. The 200 frames are four seconds,
    // enough for at least four entries.
    for (size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i], static_cast<int>(i % 2)) << i;
}

}  // namespace
