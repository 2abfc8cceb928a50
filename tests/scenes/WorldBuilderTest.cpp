#include "world/WorldFixture.h"
#include "common/GameStatics.h"
#include "host/Physics.h"
#include "host/TuningFiles.h"
#include "driving/RunControls.h"
#include "scenes/RunScene.h"
#include "scenes/TrafficBuilder.h"
#include "scenes/WorldBuilder.h"
#include "world/FuelObject.h"
#include "world/RoadClass.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

TEST(RoadTuning, TheShippedFileLoadsCleanly) {
    std::ifstream in(host::TuningFiles::PathOf("road.json"));
    ASSERT_TRUE(in);
    const auto j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    scenes::RoadTuning t;
    std::string error;
    EXPECT_TRUE(scenes::RoadTuning::FromJson(j, t, &error)) << error;
    EXPECT_GE(t.amount, 1);
    EXPECT_LE(t.amount, 15);  // more would lay a long piece in the first slots
    EXPECT_FLOAT_EQ(t.ordinaryLength, 177.8f);
    EXPECT_FLOAT_EQ(t.additionalLength, 3 * 177.8f);
    EXPECT_FLOAT_EQ(t.simpangLength, 29.64f);
    EXPECT_FALSE(t.stages[3].simpang.empty());
    EXPECT_GE(t.busPaints.size(), 17u);
}

TEST(RoadTuning, AnUnusableValueIsNamedAndKeepsItsDefault) {
    struct Case {
        const char* json;
        const char* named;
    };
    for (Case c : {Case{R"({"amount": 40})", "amount"}, Case{R"({"amount": "eight"})", "amount"},
                   Case{R"({"lengths": {"ordinary": -1}})", "ordinary"},
                   Case{R"({"stages": [1, 2]})", "stages"},
                   Case{R"({"fuel": {"xSpawnPosition": []}})", "xSpawnPosition"},
                   Case{R"({"bus": {"paints": ["red"]}})", "red"},
                   Case{R"({"limit": {"size": [1, 2]}})", "size"}}) {
        SCOPED_TRACE(c.json);
        scenes::RoadTuning t;
        std::string error;
        EXPECT_FALSE(scenes::RoadTuning::FromJson(nlohmann::json::parse(c.json), t, &error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        const scenes::RoadTuning defaults;
        EXPECT_EQ(t.amount, defaults.amount);
        EXPECT_EQ(t.xSpawnPosition, defaults.xSpawnPosition);
        EXPECT_EQ(t.limitSize, defaults.limitSize);
    }
}

TEST(RoadTuning, AMissingFileGivesTheBuiltInRoad) {
    host::Log::SetEcho(false);
    host::Log::Clear();
    const scenes::RoadTuning t = scenes::RoadTuning::Load("/nonexistent/road.json");
    EXPECT_EQ(t.amount, scenes::RoadTuning{}.amount);
    EXPECT_TRUE(host::Log::Contains("road.json"));
}

class WorldBuilderTest : public worldtest::WorldFixture {};

// The bus drives the road through the physics: every passed piece goes and one is laid
// ahead, so the road keeps its length and always lies ahead of the bus.
class EndlessRoadTest : public WorldBuilderTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndlessRoadTest, DrivingThePhysicsRoadKeepsItEndless) {
    prefs().SetInt("StageID", GetParam());
    prefs().SetInt("Mode", 1);
    MakeBus(80);
    auto* box = player->gameObject()->AddComponent<host::BoxCollider>();
    box->size = {5.2f, 6.6f, 22.0f};
    scenes::World world = scenes::BuildWorld(*rt, player->gameObject());
    ASSERT_EQ(world.limit->parent(), player->gameObject());
    ASSERT_EQ(world.limit->tag, "Limit");

    auto pieces = [&] {
        std::vector<host::GameObject*> out;
        for (auto& r : rt->activeScene().roots())
            if (r->GetComponent<RoadClass>() && !r->pendingDestroy()) out.push_back(r.get());
        return out;
    };
    rt->Step(0.02f);
    const size_t amount = static_cast<size_t>(world.road->amount);
    ASSERT_EQ(pieces().size(), amount);

    float z = 0.0f;
    float index = world.road->index;
    int rebuilds = 0;
    for (int i = 0; i < 60 * 120; ++i) {  // two minutes at 80
        z += 80.0f / 60.0f;
        player->transform().SetPosition({-3.5f, 0, z});
        rt->Step(1.0f / 60.0f);
        if (world.road->index != index) {
            ++rebuilds;
            index = world.road->index;
        }
        ASSERT_EQ(pieces().size(), amount) << "at z " << z;
    }
    EXPECT_GT(rebuilds, 40);  // 9600 units of road laid behind the start
    // what remains lies around and ahead of the bus, far enough for the view
    float farthest = -1e9f;
    for (host::GameObject* p : pieces()) {
        EXPECT_GT(p->transform().position().z, z - 600.0f);
        farthest = std::max(farthest, p->transform().position().z);
    }
    EXPECT_GT(farthest, z + 600.0f);
}

INSTANTIATE_TEST_SUITE_P(Stages, EndlessRoadTest, ::testing::Values(0, 1, 2, 3));

// Five minutes of a whole FUEL run at top speed, with traffic, kids and the barrel chain:
// the road never runs out under or ahead of the bus, and nothing piles up.
class LongRunTest : public WorldBuilderTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        testcommon::ResetGameStatics();
        WorldBuilderTest::SetUp();
    }
    void TearDown() override {
        WorldBuilderTest::TearDown();
        testcommon::ResetGameStatics();
    }
};

TEST_P(LongRunTest, FiveMinutesAtTopSpeedKeepTheRoadAndTheLiveObjectsBounded) {
    constexpr float kFrame = 1.0f / 60.0f;
    prefs().SetInt("Mode", static_cast<int>(eGameMode::FUEL));
    prefs().SetInt("StageID", GetParam());
    prefs().SetInt("FinishTut", 1);
    scenes::RegisterRunScene(*rt);
    rt->LoadScene(scenes::kRunSceneBuildIndex);
    rt->Step(kFrame);
    ASSERT_TRUE(RunControls::Find());
    CarControl* car = PlayerController::Car();
    PlayerController* bus = PlayerController::_Instance.get();
    RoadManager* road = RoadManager::instance();
    ASSERT_TRUE(car && bus && road);
    // Top speed whatever it hits, and the game-over summary no longer listens, so a tanker
    // crash or an empty tank only empties the health, which is filled before each frame.
    RunControls::Find()->Hold("gas");
    car->minSpeed = car->maxSpeed;
    ASSERT_TRUE(UIManager::Instance);
    GameManager::OnGameOver.Remove(UIManager::Instance.get());

    auto live = [&] {
        int n = 0;
        for (host::Component* c : rt->liveComponents()) n += c && !c->gameObject()->pendingDestroy();
        return n;
    };
    double early = 0.0, late = 0.0;  // live components summed over the second and the last minute
    int barrelsWrong = 0;
    for (int frame = 0; frame < 300 * 60; ++frame) {
        bus->health = bus->maxHealth;  // crashes and the fuel drain never end it
        rt->Step(kFrame);
        ASSERT_NE(UIManager::GameState, eGameState::STATE_OVER) << "frame " << frame;
        const float z = bus->transform().position().z;
        std::vector<RoadClass*> pieces;
        host::FindObjectsOfType(pieces);
        std::erase_if(pieces, [](RoadClass* p) { return p->gameObject()->pendingDestroy(); });
        ASSERT_EQ(pieces.size(), static_cast<size_t>(road->amount)) << "at z " << z;
        bool under = false;
        float farthest = -1e9f;
        for (RoadClass* p : pieces) {
            const auto* box = p->GetComponent<host::BoxCollider>();
            const float pz = p->transform().position().z;
            under = under || std::fabs(z - pz) <= box->size.z * 0.5f + 1.0f;
            farthest = std::max(farthest, pz + box->size.z * 0.5f);
        }
        ASSERT_TRUE(under) << "no road under the bus at z " << z;
        ASSERT_GT(farthest, z + 600.0f);
        std::vector<FuelObject*> barrels;
        host::FindObjectsOfType(barrels);
        std::erase_if(barrels, [](FuelObject* b) { return b->gameObject()->pendingDestroy(); });
        barrelsWrong += barrels.size() != 1;
        const int n = live();
        if (frame >= 60 * 60 && frame < 120 * 60) early += n;
        if (frame >= 240 * 60) late += n;
    }
    EXPECT_GT(bus->transform().position().z, 300.0f * car->maxSpeed * 0.95f);
    EXPECT_EQ(barrelsWrong, 0) << "frames without exactly one barrel on the road";
    // traffic and kids come and go; a leak of one object per piece or barrel would show
    EXPECT_LT(late, early * 1.1) << "live components keep growing";
    // the game never pools: nothing rests under the holder
    if (host::GameObject* holder = rt->Find(ObjectPool::kHolderName)) {
        EXPECT_TRUE(holder->children().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, LongRunTest, ::testing::Values(0, 3));

TEST_F(WorldBuilderTest, TemplatesOfEveryStageFitTheirLengths) {
    RoadManager* road;
    {
        host::BuildScope build;
        road = rt->CreateObject("Road")->AddComponent<RoadManager>();
        scenes::BuildRoadTemplates(*rt, *road, scenes::RoadTuning{});
    }
    ASSERT_EQ(road->addRoads.size(), 4u);
    EXPECT_EQ(road->panturaRoads.size(), 1u);
    EXPECT_EQ(road->kotaRoads.size(), 2u);
    ASSERT_EQ(road->simpangKota.size(), 1u);
    auto length = [](const host::Ref<RoadClass>& r) {
        auto* box = r->GetComponent<host::BoxCollider>();
        EXPECT_TRUE(box->isTrigger);
        EXPECT_FALSE(r->gameObject()->IsLive());  // a template gets no callbacks
        return box->size.z;
    };
    EXPECT_FLOAT_EQ(length(road->panturaRoads[0]), 177.8f);
    EXPECT_FLOAT_EQ(length(road->addRoads[2]), 533.4f);
    EXPECT_FLOAT_EQ(length(road->simpangKota[0]), 29.64f);
    // ordinary pieces carry the separators the bus scrapes along
    host::GameObject* sep = road->cipaliRoads[0]->gameObject()->Find("SeparatorLeft");
    ASSERT_NE(sep, nullptr);
    EXPECT_EQ(sep->tag, "Separator");
}

}  // namespace
