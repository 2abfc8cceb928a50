// The run's look: the four skies with their light, rain and headlights, the world bend's
// sway and its freeze, the bent materials of everything spawned, the atlas cells, the
// following rain and the children's jump, all played by the game rather than the renderer.
#include "RunFixture.h"
#include "host/Animator.h"
#include "host/AudioRecording.h"
#include "host/Render.h"
#include "driving/RunControls.h"
#include "world/AtlasUV.h"
#include "world/CurvedEntity.h"
#include "world/CurvedManager.h"
#include "world/Follow.h"
#include "world/HeadLightController.h"
#include "world/KidController.h"
#include "world/SkyboxController.h"

#include <cmath>
#include <vector>

namespace {

// Reads back what the world components do to the scenery while the game is stepped. Some tests
// start the whole run scene through StartRun and Play it on; others build one or two bare objects
// on the fixture's runtime. StartRun replaces the runtime, so objects and singletons such as
// CurvedManager::Instance are fetched after it. The day skies let the bend sway with the run time;
// the night sky holds it still and brings rain and the bus's headlights.
constexpr float kFrame = 1.0f / 60.0f;

class SceneryTest : public worldtest::RunFixture {
protected:
    void Play(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) rt->Step(kFrame);
    }
    // The bus's own headlight pool.
    host::GameObject* BusPool() {
        // Null without a headlight controller; otherwise the object whose active flag tells
        // whether the pool is lit.
        host::GameObject* bus = rt->Find("Bus");
        std::vector<HeadLightController*> lights;
        bus->GetComponentsInChildren(lights, true);
        return lights.empty() ? nullptr : lights.front()->projector->gameObject();
    }
};

TEST_F(SceneryTest, EachSkyBringsItsLightRotationRainAndSway) {
    struct Case {
        int sky;
        // Ambient colour on a 0 to 255 scale; the check multiplies the render settings' values by
        // 255 to match.
        int r, g, b;
        int rotation;
        bool night;
    };
    const Case cases[] = {{0, 86, 59, 0, 45, false},
                          {1, 119, 129, 137, 225, false},
                          {2, 131, 109, 51, 45, false},
                          {3, 0, 0, 0, 225, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sky);
        // Each pass gets its own folders and a fresh runtime, so no sky inherits preferences from
        // the one before.
        StartRun("sky" + std::to_string(c.sky), 5, eGameMode::RUSH, std::nullopt, c.sky);
        const host::RenderSettings& rs = host::RenderSettings::Current();
        EXPECT_EQ(SkyboxController::ID, c.sky);
        ASSERT_TRUE(rs.skybox);
        ASSERT_TRUE(SkyboxController::_instance);
        ASSERT_TRUE(SkyboxController::_instance->rain);
        ASSERT_NE(rt->audio().recording(), nullptr);
        EXPECT_EQ(rs.skybox, SkyboxController::_instance->s[static_cast<size_t>(c.sky)]);
        EXPECT_EQ(rs.skybox->GetInt("_Rotation"), c.rotation);
        EXPECT_NEAR(rs.ambientLight.r * 255.0f, c.r, 1e-3f);
        EXPECT_NEAR(rs.ambientLight.g * 255.0f, c.g, 1e-3f);
        EXPECT_NEAR(rs.ambientLight.b * 255.0f, c.b, 1e-3f);
        EXPECT_EQ(SkyboxController::_instance->rain->activeSelf(), c.night);
        EXPECT_EQ(rt->audio().recording()->CountStarted("Rain"), c.night ? 1 : 0);
        ASSERT_NE(BusPool(), nullptr);
        EXPECT_EQ(BusPool()->activeSelf(), c.night);

        CurvedManager* curve = CurvedManager::Instance.get();
        ASSERT_TRUE(curve);
        EXPECT_EQ(curve->isChange, !c.night);
        const float before = curve->xCurve;
        // Five seconds are 300 frames. By day the curve must equal Sway of the runtime's clock, so
        // it follows the time and gathers no error from step to step.
        Play(5.0f);
        if (c.night) EXPECT_EQ(curve->xCurve, before) << "no sway at night";
        else EXPECT_FLOAT_EQ(curve->xCurve, CurvedManager::Sway(rt->time()));
    }
}

TEST_F(SceneryTest, TheSwayIsATriangleWaveOfEightySeconds) {
    struct Case {
        double t;
        float x;
    };
    // The wave climbs from -1 to 1 in 40 s, 0.05 a second, and falls back as long; 120 s is one
    // period plus 40 s, so it gives 1 again.
    for (const Case& c : {Case{0.0, -1.0f}, Case{20.0, 0.0f}, Case{40.0, 1.0f}, Case{60.0, 0.0f}, Case{80.0, -1.0f},
                          Case{120.0, 1.0f}})
        EXPECT_NEAR(CurvedManager::Sway(c.t), c.x, 1e-5f) << "t = " << c.t;
}

TEST_F(SceneryTest, EverythingDrawnBendsAlikeAndTheBendFreezesInAPause) {
    StartRun("bend", 3, eGameMode::RUSH, std::nullopt, 1);
    RunControls::Find()->Hold("gas");
    Play(20.0f);  // traffic and kid groups spawned by now
    CurvedManager* curve = CurvedManager::Instance.get();
    const host::GameObject* rig = rt->Find("CameraRig");
    auto under = [](const host::GameObject* g, const host::GameObject* root) {
        for (; g; g = g->parent())
            if (g == root) return true;
        return false;
    };
    std::vector<host::MeshRenderer*> renderers;
    host::FindObjectsOfType(renderers);
    int checked = 0, kids = 0, cars = 0;
    for (host::MeshRenderer* r : renderers) {
        if (under(r->gameObject(), rig)) continue;
        ASSERT_TRUE(r->materialOrNull()) << r->gameObject()->name;
        // 99 serves as the fallback for a material without the value; it lies far outside the
        // sway's -1 to 1, so an unregistered material fails.
        EXPECT_FLOAT_EQ(r->materialOrNull()->GetFloat("_xCurve", 99.0f), curve->xCurve) << r->gameObject()->name;
        EXPECT_FLOAT_EQ(r->materialOrNull()->GetFloat("_yCurve", 99.0f), curve->yCurve) << r->gameObject()->name;
        ++checked;
        kids += r->mesh.rfind("Kid_", 0) == 0;
        cars += r->mesh.rfind("Car_", 0) == 0 || r->mesh.rfind("Truck_", 0) == 0;
    }
    // Without these counts the loop above would pass on an empty scene.
    EXPECT_GT(checked, 20);
    EXPECT_GT(kids, 0) << "a spawned kid group is bent";
    EXPECT_GT(cars, 0) << "spawned traffic is bent";

    UIManager::GameState = eGameState::STATE_PAUSE;
    // Read after the state changes and before the next step, so this is the value the pause has to
    // hold.
    const float frozen = curve->xCurve;
    host::Material* road = nullptr;
    for (host::MeshRenderer* r : renderers)
        if (r->mesh.rfind("Road_", 0) == 0) road = const_cast<host::Material*>(r->materialOrNull());
    ASSERT_TRUE(road);
    Play(3.0f);
    EXPECT_EQ(curve->xCurve, frozen);
    EXPECT_EQ(road->GetFloat("_xCurve"), frozen);
    UIManager::GameState = eGameState::STATE_PLAYING;
    // At 0.05 a second, one second is enough to move the bend off the frozen value, since the wave
    // is nowhere near a turn at this time.
    Play(1.0f);
    EXPECT_NE(road->GetFloat("_xCurve"), frozen);
}

TEST_F(SceneryTest, AnEntityActivatedTwiceRegistersItsMaterialOnce) {
    CurvedManager* curve = nullptr;
    host::GameObject* thing = nullptr;
    {
        host::BuildScope build;
        curve = rt->CreateObject("Curve")->AddComponent<CurvedManager>();
        thing = rt->CreateObject("Thing");
        thing->AddComponent<host::MeshRenderer>("Cube", host::MakeMaterial("Thing"));
        thing->AddComponent<CurvedEntity>();
    }
    rt->Step(kFrame);
    // Off and on again gives a second activation after the first has been stepped; the list must
    // still hold one entry.
    thing->SetActive(false);
    thing->SetActive(true);
    rt->Step(kFrame);
    EXPECT_EQ(curve->materials.size(), 1u);
}

TEST_F(SceneryTest, AnAtlasCellMapsTheCornerIntoItsQuarter) {
    auto mesh = std::make_shared<host::MeshData>();
    mesh->uv = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    AtlasUV* atlas = nullptr;
    {
        host::BuildScope build;
        host::GameObject* g = rt->CreateObject("Sign");
        g->AddComponent<host::MeshFilter>()->sharedMesh = mesh;
        atlas = g->AddComponent<AtlasUV>();
        atlas->xIndex = 1;
        atlas->yIndex = 2;
        atlas->GetUV();  // the authoring steps
        atlas->RepositionUV();
        EXPECT_EQ(mesh->uv[1], glm::vec2(1.0f, 1.0f)) << "nothing written before it is active";
    }
    // Closing the scope activates the object and writes the cell. A cell is a quarter wide, so a
    // corner becomes (index + uv) / 4: (1, 1) goes to (2/4, 3/4) and (0, 0) to (1/4, 2/4).
    ASSERT_EQ(mesh->uv.size(), 2u);
    EXPECT_EQ(mesh->uv[1], glm::vec2(0.5f, 0.75f));
    EXPECT_EQ(mesh->uv[0], glm::vec2(0.25f, 0.5f));
    atlas->ResetUV();
    EXPECT_EQ(mesh->uv[1], glm::vec2(1.0f, 1.0f));
}

TEST_F(SceneryTest, TheRainKeepsItsPlaceOverTheBus) {
    StartRun("rain", 3, eGameMode::RUSH, std::nullopt, 3);
    host::GameObject* bus = rt->Find("Bus");
    host::GameObject* rain = SkyboxController::_instance->rain.get();
    RunControls::Find()->Hold("gas");
    // Taken before the drive, as the gap the rain has to keep.
    const glm::vec3 offset = rain->transform().position() - bus->transform().position();
    Play(10.0f);
    // Shows that the bus has really driven; otherwise a rain that never moved would pass the next
    // check too.
    EXPECT_GT(bus->transform().position().z, 100.0f);
    EXPECT_NEAR(rain->transform().position().z - bus->transform().position().z, offset.z, 2.0f);
}

TEST_F(SceneryTest, APleasedChildJumpsForAWhileInTheGameItself) {
    host::GameObject* kid = rt->CreateObject("Kid");
    auto* child = kid->AddComponent<KidController>();
    child->anim = kid->AddComponent<host::Animator>();
    rt->Step(kFrame);
    child->Happy();
    float highest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        rt->Step(kFrame);
        // A single reading could miss the top of a jump, so the highest of 60 frames counts.
        highest = std::max(highest, kid->transform().localPosition.y);
    }
    EXPECT_FALSE(child->anim->IsTriggerSet(KidController::kHappyTrigger));
    EXPECT_EQ(child->anim->playCount(), 1);
    EXPECT_GT(highest, 0.8f);
    // Four more seconds let the cheer run out; the height must then be exactly 0, with no
    // remainder.
    for (int i = 0; i < 4 * 60; ++i) rt->Step(kFrame);
    EXPECT_EQ(kid->transform().localPosition.y, 0.0f) << "back on the ground after the cheer";
}

}  // namespace
