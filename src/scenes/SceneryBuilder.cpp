/*
 * Sets up the look of the run in steps that the scene's build calls one by one. BuildSky creates
 * the sky controller, the hidden rain object and the bend manager and hands them back in a
 * Scenery, which FollowWithRain later needs to tie the rain to the bus. Headlight pools are made
 * per vehicle, live or as templates. BendWorld walks the root objects that exist when it is
 * called, so it belongs after everything it should bend has been built.
 */
#include "scenes/SceneryBuilder.h"

#include "host/Render.h"
#include "scenes/SkyLooks.h"
#include "world/CurvedEntity.h"
#include "world/CurvedManager.h"
#include "world/Follow.h"
#include "world/HeadLightController.h"
#include "world/SkyboxController.h"

#include <algorithm>

namespace scenes {

namespace {

constexpr glm::vec3 kRainAbove{0.0f, 20.0f, 40.0f};  // the streaks fill a box round this point
constexpr float kRainFollowSpeed = 30.0f;
constexpr float kYCurve = -0.35f;  // the far road drops away a little
constexpr int kSkies = 4;

// Searches depth first and stops at the first renderer found. The active state is not tested, so a
// tree that is hidden for now still counts.
bool Drawn(const host::GameObject* g) {
    if (g->GetComponent<host::MeshRenderer>()) return true;
    for (const auto& child : g->children())
        if (Drawn(child.get())) return true;
    return false;
}

// One bent entity per tree that draws anything.
void Bend(host::GameObject* root, const std::vector<host::GameObject*>& skip) {
    // The list is compared with roots alone: naming a child object here would not keep it out of
    // the bend.
    if (std::find(skip.begin(), skip.end(), root) != skip.end()) return;
    // The check for an existing component keeps a second BendWorld call from adding another one to
    // the same root.
    if (Drawn(root) && !root->GetComponent<CurvedEntity>()) root->AddComponent<CurvedEntity>();
}

}  // namespace

Scenery BuildSky(host::Runtime& rt) {
    Scenery out;
    host::GameObject* holder = rt.CreateObject("Skybox");
    out.sky = holder->AddComponent<SkyboxController>();
    for (int id = 0; id < kSkies; ++id) out.sky->s.push_back(MakeSkyMaterial(id));

    out.rain = rt.CreateObject("Rain");
    auto rainMat = host::MakeMaterial("Rain", glm::vec4(0.7f, 0.75f, 0.85f, 0.35f));
    rainMat->blend = host::BlendMode::Additive;
    out.rain->AddComponent<host::MeshRenderer>("Rain", rainMat);
    out.rain->SetActive(false);
    out.sky->rain = out.rain;

    out.curve = rt.CreateObject("CurvedManager")->AddComponent<CurvedManager>();
    out.curve->yCurve = kYCurve;
    return out;
}

void FollowWithRain(const Scenery& scenery, host::GameObject* bus) {
    if (!scenery.rain || !bus) return;
    // The rain has no parent, so its local position is a world position: a bus at (2, 0, 100) puts
    // it at (2, 20, 140). The offset does not turn with the bus.
    scenery.rain->transform().localPosition = bus->transform().position() + kRainAbove;
    auto* follow = scenery.rain->AddComponent<Follow>();
    follow->target = bus;
    follow->speed = kRainFollowSpeed;
}

void AddHeadLightPool(host::Runtime& rt, host::GameObject* parent, glm::vec3 at, bool isTemplate) {
    // Holder and pool must be of the same kind, both live or both templates, so the flag decides
    // for each of them.
    host::GameObject* holder = isTemplate ? rt.CreateTemplate("HeadLightPool", parent)
                                          : rt.CreateObject("HeadLightPool", parent);
    host::GameObject* pool = isTemplate ? rt.CreateTemplate("Projector", holder) : rt.CreateObject("Projector", holder);
    pool->transform().localPosition = at;
    pool->transform().SetLocalEulerAngles({9.0f, 0.0f, 0.0f});
    auto* projector = pool->AddComponent<host::Projector>();
    projector->material = host::MakeMaterial("HeadLightPool", glm::vec4(1.0f, 0.93f, 0.75f, 1.0f));
    projector->fieldOfView = 46.0f;
    projector->farClipPlane = 110.0f;
    // the lamp whose colour and strength the pool takes; the pool itself does the lighting
    auto* light = pool->AddComponent<host::Light>();
    light->type = host::LightType::Spot;
    light->color = glm::vec4(1.0f, 0.93f, 0.78f, 1.0f);
    light->range = 70.0f;
    light->spotAngle = 60.0f;
    light->SetEnabled(false);
    ControlHeadLights(holder, projector, light);
}

// The controller sits on the holder while the projector and lamp may sit on a child, as in
// AddHeadLightPool, so both are handed over explicitly.
void ControlHeadLights(host::GameObject* holder, host::Projector* projector, host::Light* light) {
    auto* controller = holder->AddComponent<HeadLightController>();
    controller->projector = projector;
    controller->light = light;
}

void BendWorld(host::Runtime& rt, const std::vector<host::GameObject*>& skip) {
    for (const auto& root : rt.activeScene().roots()) Bend(root.get(), skip);
    for (const auto& root : rt.templateScene().roots()) Bend(root.get(), skip);
}

}  // namespace scenes
