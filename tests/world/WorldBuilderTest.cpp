/*
 * Checks how road tuning is read from JSON, what the road templates look like, and whether the
 * road stays endless while a bus drives it. The tuning tests need no runtime and compare
 * scenes::RoadTuning with fixed numbers or a default-constructed one. The other tests share the
 * fixture's runtime, prefs and player: one builds only the templates, the other a whole world
 * around the bus, once for each StageID from 0 to 3. MakeBus has to run before player is used.
 */
#include "WorldFixture.h"
#include "host/Physics.h"
#include "scenes/WorldBuilder.h"
#include "services/save/GarageCounts.h"
#include "world/RoadClass.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

TEST(RoadTuning, TheShippedFileLoadsCleanly) {
    std::ifstream in(TuningDataPath("road.json"));
    ASSERT_TRUE(in);
    // With exceptions off, malformed text yields a discarded value, so the next assertion reports
    // it instead of a throw.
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
        // This parse does throw on bad syntax, so each case must be valid JSON that is wrong only
        // in its content.
        EXPECT_FALSE(scenes::RoadTuning::FromJson(nlohmann::json::parse(c.json), t, &error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        // The same three fields are compared in every case, so a bad paint must leave amount alone
        // too.
        const scenes::RoadTuning defaults;
        EXPECT_EQ(t.amount, defaults.amount);
        EXPECT_EQ(t.xSpawnPosition, defaults.xSpawnPosition);
        EXPECT_EQ(t.limitSize, defaults.limitSize);
    }
}

TEST(RoadTuning, AMissingFileGivesTheBuiltInRoad) {
    // Clearing the log first means the match below can only come from this Load.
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
    // MakeBus disables CarControl, so the positions set in the loop are not overridden by its
    // motion step.
    MakeBus(80);
    auto* box = player->gameObject()->AddComponent<host::BoxCollider>();
    box->size = {5.2f, 6.6f, 22.0f};
    scenes::World world = scenes::BuildWorld(*rt, player->gameObject());
    ASSERT_EQ(world.limit->parent(), player->gameObject());
    ASSERT_EQ(world.limit->tag, "Limit");

    // Pieces marked for destruction can still be among the roots, so they are left out of the
    // count.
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
    // 7200 steps of 80/60 units bring z to about 9600.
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
    // 9600 / 177.8 is about 54 ordinary lengths, so 40 leaves room for longer pieces.
    EXPECT_GT(rebuilds, 40);  // 9600 units of road laid behind the start
    // what remains lies around and ahead of the bus, far enough for the view
    float farthest = -1e9f;
    for (host::GameObject* p : pieces()) {
        // With z near 9600, no piece may lie at or behind 9000, and the farthest must be beyond
        // 10200.
        EXPECT_GT(p->transform().position().z, z - 600.0f);
        farthest = std::max(farthest, p->transform().position().z);
    }
    EXPECT_GT(farthest, z + 600.0f);
}

INSTANTIATE_TEST_SUITE_P(Stages, EndlessRoadTest, ::testing::Values(0, 1, 2, 3));

TEST_F(WorldBuilderTest, TemplatesOfEveryStageFitTheirLengths) {
    RoadManager* road;
    {
        // The inner block ends the build scope before the checks run, so IsLive is tested on
        // finished templates.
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
    // Three ordinary lengths: 3 * 177.8 = 533.4.
    EXPECT_FLOAT_EQ(length(road->addRoads[2]), 533.4f);
    EXPECT_FLOAT_EQ(length(road->simpangKota[0]), 29.64f);
    // ordinary pieces carry the separators the bus scrapes along
    host::GameObject* sep = road->cipaliRoads[0]->gameObject()->Find("SeparatorLeft");
    ASSERT_NE(sep, nullptr);
    EXPECT_EQ(sep->tag, "Separator");
}

}  // namespace
