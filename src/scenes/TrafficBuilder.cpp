/*
 * Builds the traffic side of a run from TrafficTuning and the motion values in the vehicle file.
 * BuildTraffic first turns each tuned vehicle into an inactive template, then hands the list to
 * the AIManager together with a spawn point that hangs on the bus. Around that it sets up the
 * ray-only guards, the bonus label template and, when there is a bus, the two trigger zones. The
 * components find each other through the references assigned here, so an object has to exist
 * before the line that links it.
 */
#include "scenes/TrafficBuilder.h"

#include "driving/CarControl.h"
#include "host/Animator.h"
#include "host/Log.h"
#include "host/Physics.h"
#include "host/Render.h"
#include "host/TuningFiles.h"
#include "host/UiWidgets.h"
#include "scenes/VehicleTuning.h"
#include "scenes/TuningFields.h"
#include "world/AIBusController.h"
#include "world/AIController.h"
#include "world/AIManager.h"
#include "world/BonusCoinInfo.h"
#include "world/GameManager.h"
#include "world/SalipManager.h"
#include "world/TakeOver.h"
#include "world/TrafficBlink.h"
#include "world/TrafficGuard.h"

#include <algorithm>
#include <cmath>

namespace scenes {

namespace {

// ---- objects

host::GameObject* Child(host::Runtime& rt, const std::string& name, host::GameObject* parent, glm::vec3 at) {
    // Makes its object with CreateTemplate, so a part belongs to the inactive template tree like
    // its root; `at` is relative to the parent.
    host::GameObject* g = rt.CreateTemplate(name, parent);
    g->transform().localPosition = at;
    return g;
}

// The blink period is written only when it is above zero: the brake lamps leave it out and glow
// steadily, the hazard lamps pass 0.8.
host::MaterialRef Lamp(const std::string& name, glm::vec4 colour, float blinkPeriod = 0.0f) {
    host::MaterialRef m = host::MakeMaterial(name, colour);
    m->emissive = true;
    m->SetFloat("_Glow", 0.5f);
    if (blinkPeriod > 0.0f) m->SetFloat("_BlinkPeriod", blinkPeriod);
    return m;
}

// Vehicle motion values of every kind in vehicles.json, read once.
nlohmann::json LoadVehicleFile() {
    // A failed read yields an empty object instead of stopping the build. Each template then finds
    // no entry for its kind and takes the fallback values.
    std::string error;
    auto j = host::TuningFiles::Read(VehicleTuning::kFileName, &error);
    if (!j) host::Log::Error(error + "; the traffic uses built-in values");
    return j ? std::move(*j) : nlohmann::json::object();
}

// Motion values for traffic when vehicles.json has no usable entry.
VehicleTuning FallbackTraffic() {
    VehicleTuning t;
    t.acceleration = 2.0f;
    t.brakePower = 3.0f;
    t.driftSpeed = 2.5f;
    t.minSpeed = 0;
    t.maxSpeed = 50;
    t.totalGears = 2;
    t.changeGearLimit = {20.0f, 40.0f, 90.0f};
    t.handling = {0.6f, 0.25f, 0.12f};
    return t;
}

}  // namespace

// Assembles one vehicle around a root at road level, with the nose towards +z and the tail towards
// -z. The collider, body and drivers sit on the root; what is seen hangs under the chassis, so it
// can tilt without moving the collider or the ray origins. Returns the CarControl, which is what
// the spawner's list holds.
CarControl* BuildTrafficTemplate(host::Runtime& rt, const TrafficTuning& t, const TrafficTuning::Vehicle& v,
                                 const nlohmann::json& vehicles) {
    const float halfLength = v.size.z * 0.5f;
    host::GameObject* root = rt.CreateTemplate(v.name);
    root->tag = "Vehicle";
    auto* box = root->AddComponent<host::BoxCollider>();
    box->size = v.size;
    // Lifted by half the height so the box stands on the road: a 2.7 high sedan gets its centre at
    // 1.35 and spans 0 to 2.7.
    box->center = {0.0f, v.size.y * 0.5f, 0.0f};
    auto* body = root->AddComponent<host::Rigidbody>();
    body->isKinematic = false;
    auto* anim = root->AddComponent<host::Animator>();
    anim->defaultState = "Drive";

    // the visible body with its lamps; the motion model tilts it
    host::GameObject* chassis = Child(rt, "Chassis", root, glm::vec3(0.0f));
    host::MaterialRef paint = host::MakeMaterial(v.name + "Paint");
    paint->paint = v.paint;
    auto* renderer = chassis->AddComponent<host::MeshRenderer>(v.mesh, paint);

    // Cars and trucks derive the lamp offset from their width: 3.9 gives 1.95 - 0.55 = 1.4. A bus
    // uses a fixed 2.05, which equals the formula at a width of 5.2 but does not follow a
    // different width from the tuning.
    const float lampX = v.bus ? 2.05f : v.size.x * 0.5f - 0.55f;
    // The lamps share a parent at the tail because they are linked in two ways: CarControl gets
    // the left and right lamp, a bus driver gets the whole group.
    host::GameObject* brakeGroup = Child(rt, "BrakeLamp", chassis, glm::vec3(0.0f, v.bus ? 1.6f : 1.0f, -halfLength));
    const host::MaterialRef red = Lamp("TrafficBrakeLamp", glm::vec4(1.0f, 0.1f, 0.08f, 1.0f));
    host::GameObject* brakeLeft = Child(rt, "BrakeLampLeft", brakeGroup, glm::vec3(-lampX, 0.0f, -0.05f));
    host::GameObject* brakeRight = Child(rt, "BrakeLampRight", brakeGroup, glm::vec3(lampX, 0.0f, -0.05f));
    for (host::GameObject* l : {brakeLeft, brakeRight}) {
        l->AddComponent<host::MeshRenderer>("Lamp_Brake", red);
        l->SetActive(false);
    }
    host::GameObject* hazard = Child(rt, "Hazard", chassis, glm::vec3(0.0f));
    const host::MaterialRef amber = Lamp("TrafficHazardLamp", glm::vec4(1.0f, 0.65f, 0.05f, 1.0f), 0.8f);
    // Four lamps, one near each corner. For the 3.9 by 9.0 sedan they sit at x = ±1.85 and z =
    // ±4.35.
    const float signalX = v.size.x * 0.5f - 0.1f;
    for (float x : {-signalX, signalX})
        for (float z : {halfLength - 0.15f, -halfLength + 0.15f})
            Child(rt, "HazardLamp", hazard, glm::vec3(x, 1.2f, z))->AddComponent<host::MeshRenderer>("Lamp_Signal", amber);
    hazard->SetActive(false);

    // ray origins: the front one just ahead of the nose, the rear one inside the tail (a
    // ray does not see the box it starts in)
    host::GameObject* rayStart = Child(rt, "RayStart", root, glm::vec3(0.0f, t.rayHeight, halfLength + t.frontRayGap));
    // With the built-in tuning a 9.0 long sedan has its front origin at z = 5.0 and its rear one
    // at -4.5 + 1.5 = -3.0. The min caps the inset at half the length, so on a short vehicle the
    // rear origin goes no further forward than the middle.
    host::GameObject* rayRear = Child(rt, "RayRear", root,
                                      glm::vec3(0.0f, t.rayHeight, -halfLength + std::min(t.rearRayInset, halfLength)));

    // the motion model first: in the two-way mode its reverse rule runs on activation
    // before the driver sets the speed (and a bus's top speed) of its own
    auto* car = root->AddComponent<CarControl>();
    VehicleTuning tuning = FallbackTraffic();
    std::string error;
    if (!VehicleTuning::FromJson(vehicles, v.kind, tuning, &error)) {
        host::Log::Error("vehicles.json: " + error + "; the traffic uses built-in values");
        // Start again from the fallback, so that nothing a failed read may have written into
        // `tuning` is kept.
        tuning = FallbackTraffic();
    }
    tuning.ApplyTo(*car);
    car->chassis = chassis;
    car->brakeLampLeft = brakeLeft;
    car->brakeLampRight = brakeRight;

    auto* driver = root->AddComponent<AIController>();
    driver->rayStartTransform = rayStart;
    driver->rayRearTransform = rayRear;
    driver->canChangeLane = v.canChangeLane;
    driver->removeAhead = t.removeAhead;

    // Only entries marked as bus get this driver, in addition to the AIController. The built-in
    // trucks and the tanker share the buses' motion kind but not this component.
    if (v.bus) {
        auto* busDriver = root->AddComponent<AIBusController>();
        busDriver->rend = renderer;
        busDriver->filter = renderer;
        busDriver->car = car;
        busDriver->brake = brakeGroup;
    }
    auto* blink = root->AddComponent<TrafficBlink>();
    blink->anim = anim;
    blink->hazard = hazard;
    return car;
}

// Order matters here: templates before the spawner that lists them, and the bonus label before the
// zone that refers to it. Without a bus the zones are skipped, and `salip` and `takeOver` stay
// null in the result.
Traffic BuildTraffic(host::Runtime& rt, host::GameObject* bus, const TrafficOptions& options) {
    const TrafficTuning& t = options.tuning;
    host::BuildScope build;
    Traffic out;

    const nlohmann::json vehicles = LoadVehicleFile();
    // The vehicle file is read once and passed to every template. The order of the tuning's list
    // is kept and copied to the spawner below, since the position in the list tells the groups of
    // vehicles apart.
    for (const TrafficTuning::Vehicle& v : t.vehicles) out.templates.push_back(BuildTrafficTemplate(rt, t, v, vehicles));

    // the spawner and its point ahead of the bus
    out.manager = rt.CreateObject("AIManager")->AddComponent<AIManager>();
    out.manager->minCD = t.minCD;
    out.manager->maxCD = t.maxCD;
    out.manager->xSpawnPosition = t.xSpawnPosition;
    for (CarControl* c : out.templates) out.manager->traffic.emplace_back(c);
    out.spawnPoint = rt.CreateObject("TrafficSpawn", bus);
    // A local offset on a child of the bus, so the point travels with it and stays `spawnAhead` in
    // front.
    out.spawnPoint->transform().localPosition = {0.0f, 0.0f, t.spawnAhead};
    out.manager->spawnTransform = out.spawnPoint;

    if (options.hud) {
        host::GameObject* label = rt.CreateObject("TrafficCount", options.hud);
        auto* rect = label->AddComponent<host::RectTransform>();
        // a quiet counter under the speed, top right
        rect->anchorMin = rect->anchorMax = glm::vec2(1.0f, 1.0f);
        rect->pivot = glm::vec2(1.0f, 1.0f);
        rect->anchoredPosition = {-40.0f, -190.0f};
        rect->sizeDelta = {120.0f, 24.0f};
        out.totalLabel = label->AddComponent<host::Text>();
        out.totalLabel->text = "0";
        out.totalLabel->fontSize = 16;
        out.totalLabel->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.55f);
        out.totalLabel->alignment = host::TextAnchor::UpperRight;
        out.totalLabel->raycastTarget = false;
        out.manager->totalLabel = out.totalLabel;
    }

    // guards beyond the outer lanes and at the centre line: only rays meet them
    for (int layer = 0; layer < host::kLayerCount; ++layer)
        host::Physics::IgnoreLayerCollision(t.obstacleLayer, layer, true);
    // Both arrays go left, right, centre, and so does `out.guards`. The twoWayOnly test below
    // relies on the centre guard being index 2, so reorder them together.
    const float guardXs[3] = {-t.guardX, t.guardX, 0.0f};
    const char* guardNames[3] = {"TrafficGuardLeft", "TrafficGuardRight", "TrafficGuardCentre"};
    for (int i = 0; i < 3; ++i) {
        host::GameObject* g = rt.CreateObject(guardNames[i]);
        g->layer = t.obstacleLayer;
        g->transform().localPosition = {guardXs[i], 0.0f, t.guardOffsetZ};
        auto* box = g->AddComponent<host::BoxCollider>();
        box->size = t.guardSize;
        box->center = {0.0f, t.guardSize.y * 0.5f, 0.0f};
        auto* guard = g->AddComponent<TrafficGuard>();
        guard->follow = bus;
        // The same offset as in the start position, so the guard keeps its lead while it follows
        // the bus. With the built-in values, 3000 long and 1000 ahead, it reaches from 500 behind
        // the bus to 2500 in front.
        guard->offsetZ = t.guardOffsetZ;
        guard->twoWayOnly = i == 2;
        out.guards.push_back(g);
    }

    // the floating bonus label
    host::GameObject* labelRoot = rt.CreateTemplate("BonusCoinInfo");
    out.bonusLabel = labelRoot->AddComponent<BonusCoinInfo>();
    host::GameObject* value = Child(rt, "Value", labelRoot, glm::vec3(0.0f, 1.2f, 0.0f));
    auto* text = value->AddComponent<host::Text>();
    text->text = "1";
    text->fontSize = t.labelFontSize;
    text->bold = true;
    text->color = t.labelColor;
    text->alignment = host::TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    out.bonusLabel->value = text;
    host::GameObject* coin = Child(rt, "Coin", labelRoot, glm::vec3(0.0f));
    coin->transform().localScale = {1.2f, 0.25f, 1.2f};
    // The cylinder is flattened along its own y axis; the quarter turn about x points that thin
    // axis along z, so the coin shows its face along the road.
    coin->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    host::MaterialRef gold = host::MakeMaterial("BonusCoin", t.labelColor);
    gold->emissive = true;
    coin->AddComponent<host::MeshRenderer>("Cylinder", gold);

    // the two zones on the bus
    if (bus) {
        CarControl* busCar = bus->GetComponent<CarControl>();
        // Makes a trigger box on the bus that rises from the bus's origin; the caller adds the
        // component that handles what enters it. Each zone has its own object, so the two sizes
        // and their reports stay separate.
        auto zone = [&](const char* name, glm::vec3 size) {
            host::GameObject* z = rt.CreateObject(name, bus);
            z->layer = bus->layer;  // no pairs with the bus's own colliders
            z->AddComponent<host::Rigidbody>();  // its own reports, not the bus's
            auto* box = z->AddComponent<host::BoxCollider>();
            box->isTrigger = true;
            box->size = size;
            box->center = {0.0f, size.y * 0.5f, 0.0f};
            return z;
        };
        out.salip = zone("SalipZone", t.salipSize)->AddComponent<SalipManager>();
        out.salip->car = busCar;
        out.salip->bonusInfo = out.bonusLabel;
        out.takeOver = zone("TakeOverZone", t.takeOverSize)->AddComponent<TakeOver>();
        out.takeOver->car = busCar;
    }
    return out;
}

}  // namespace scenes
