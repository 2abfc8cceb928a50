/*
 * Assembles the player's bus and its camera views as trees of objects and wires them to the
 * driving components. AddBusModel makes the visible body and lamps and returns pointers to them;
 * BuildPlayerBus puts that model on a chassis child, adds collider boxes and passes the lamps to
 * CarControl and PlayerController. BuildCameraRig must come after it, since it reads the finished
 * bus's position from BusParts.
 */
#include "scenes/PlayerBusBuilder.h"

#include "driving/BodyCollider.h"
#include "driving/BumperCollider.h"
#include "driving/CameraFollow.h"
#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "host/AudioSource.h"
#include "host/Physics.h"
#include "scenes/VehicleTuning.h"

using host::GameObject;
using host::Runtime;

namespace scenes {

namespace {

// A period of 0 leaves _BlinkPeriod unset, for a steady lamp; the signals' 0.8 gives 0.4 lit and
// 0.4 dark in each cycle.
host::MaterialRef LampMaterial(const char* name, glm::vec4 color, float blink) {
    auto m = host::MakeMaterial(name, color);
    m->emissive = true;
    if (blink > 0.0f) m->SetFloat("_BlinkPeriod", blink);
    return m;
}

host::GameObject* Lamp(host::Runtime& rt, host::GameObject* parent, const char* name, const char* mesh, glm::vec3 at,
                       const host::MaterialRef& mat) {
    host::GameObject* g = rt.CreateObject(name, parent);
    g->transform().localPosition = at;
    g->AddComponent<host::MeshRenderer>(mesh, mat);
    return g;
}

}  // namespace

BusModel AddBusModel(host::Runtime& rt, host::GameObject* bus, int body, const glm::vec4& paint) {
    BusModel m;
    auto mat = host::MakeMaterial("BusPaint");
    mat->paint = paint;
    m.body = bus->AddComponent<host::MeshRenderer>(body == 1 ? "Bus_SHD" : "Bus_DEF", mat);

    const auto red = LampMaterial("BrakeLamp", glm::vec4(1.0f), 0.0f);
    m.brakeLamps = rt.CreateObject("BrakeLamp", bus);
    m.brakeLamps->transform().localPosition = {0.0f, 1.6f, -11.0f};
    // The lamps sit at y 0 inside this group, so the scale makes them 1.2 times as tall without
    // moving them off 1.6.
    if (body == 1) m.brakeLamps->transform().localScale = {1.0f, 1.2f, 1.0f};
    m.brakeLampLeft = Lamp(rt, m.brakeLamps, "BrakeLampLeft", "Lamp_Brake", {-2.05f, 0.0f, 0.0f}, red);
    m.brakeLampRight = Lamp(rt, m.brakeLamps, "BrakeLampRight", "Lamp_Brake", {2.05f, 0.0f, 0.0f}, red);
    m.brakeLampLeft->SetActive(false);
    m.brakeLampRight->SetActive(false);

    const auto amber = LampMaterial("SignalLamp", glm::vec4(1.0f), 0.8f);
    for (int side = 0; side < 2; ++side) {
        // Mirrors one set of offsets: the left front lamp lands at x -2.4 and the left rear one at
        // -1.4, the right ones at 2.4 and 1.4.
        const float s = side == 0 ? -1.0f : 1.0f;
        m.signal[side] = rt.CreateObject(side == 0 ? "SignalLeft" : "SignalRight", bus);
        Lamp(rt, m.signal[side], "Front", "Lamp_Signal", {s * 2.4f, 1.6f, 10.95f}, amber);
        Lamp(rt, m.signal[side], "Rear", "Lamp_Signal", {s * 1.4f, 1.85f, -11.0f}, amber);
        m.signal[side]->SetActive(false);
    }

    const auto lens = LampMaterial("HeadLamp", glm::vec4(1.0f), 0.0f);
    m.headLights = rt.CreateObject("HeadLights", bus);
    for (float s : {-1.0f, 1.0f}) Lamp(rt, m.headLights, "Lens", "Lamp_Head", {s * 1.75f, 1.6f, 11.08f}, lens);
    host::GameObject* proj = rt.CreateObject("Projector", m.headLights);
    proj->transform().localPosition = {0.0f, 3.0f, 11.5f};
    // the bus's own lamps reach well ahead and light the road strongly: the player sees
    // where the bus goes on the rainy night, over its roof from the chase camera
    proj->transform().SetLocalEulerAngles({6.0f, 0.0f, 0.0f});
    m.projector = proj->AddComponent<host::Projector>();
    m.projector->material = host::MakeMaterial("HeadLightPool", glm::vec4(1.0f, 0.93f, 0.75f, 1.0f));
    m.projector->fieldOfView = 52.0f;
    m.projector->farClipPlane = 140.0f;
    m.light = proj->AddComponent<host::Light>();
    m.light->type = host::LightType::Spot;
    m.light->color = glm::vec4(1.0f, 0.93f, 0.78f, 1.0f);
    m.light->intensity = 1.8f;
    m.light->range = 70.0f;
    m.light->spotAngle = 60.0f;
    m.light->SetEnabled(false);  // the projector carries the pool; the light is the controller's colour source
    // Switching this group shows or hides lenses and projector together. The light was disabled as
    // a component, so activating the group does not turn it on.
    m.headLights->SetActive(false);
    return m;
}


// ---------------------------------------------------------------- the player's bus in a run

namespace {

// Centres of four lanes 7 apart, mirrored about x 0. The bus starts at index 1, x -3.5, where its
// width of 5.2 leaves 0.9 of the lane free on either side.
constexpr float kLaneX[] = {-10.5f, -3.5f, 3.5f, 10.5f};

GameObject* Obj(Runtime& rt, const std::string& name, GameObject* parent, glm::vec3 pos = glm::vec3(0.0f),
                glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* g = rt.CreateObject(name, parent);
    g->transform().localPosition = pos;
    if (euler != glm::vec3(0.0f)) g->transform().SetLocalEulerAngles(euler);
    return g;
}

host::MeshRenderer* Mesh(GameObject* g, const std::string& mesh, host::MaterialRef mat) {
    return g->AddComponent<host::MeshRenderer>(mesh, std::move(mat));
}

host::BoxCollider* Box(GameObject* g, glm::vec3 centre, glm::vec3 size) {
    auto* b = g->AddComponent<host::BoxCollider>();
    b->center = centre;
    b->size = size;
    return b;
}

}  // namespace

// The order follows the pointers: the model comes before CarControl and PlayerController, which
// take its lamps, and the player before the bumper and upper body, which take the player.
BusParts BuildPlayerBus(Runtime& rt) {
    BusParts parts;
    GameObject* bus = Obj(rt, "Bus", nullptr, glm::vec3(kLaneX[1], 0.0f, 0.0f));
    bus->tag = "Player";
    bus->layer = kPlayerLayer;
    parts.bus = bus;
    bus->AddComponent<host::Rigidbody>();
    // own collider: the lower body from the rear to the bumper
    Box(bus, glm::vec3(0.0f, 1.7f, -0.45f), glm::vec3(5.2f, 2.8f, 21.1f));

    // The visible model hangs on a child without colliders, so moving or tilting the chassis
    // leaves the collision boxes where they are.
    GameObject* chassis = Obj(rt, "Chassis", bus);
    parts.chassis = chassis;
    parts.model = AddBusModel(rt, chassis, 0, glm::vec4(0.93f, 0.55f, 0.12f, 1.0f));

    auto* engine = bus->AddComponent<host::AudioSource>();
    engine->clip = "Engine";
    engine->loop = true;
    engine->playOnAwake = true;
    engine->volume = PlayerController::kEngineVolume;
    engine->pitch = 0.0f;

    auto* car = bus->AddComponent<CarControl>();
    VehicleTuning::Load("bus").ApplyTo(*car);
    car->chassis = chassis;
    car->brakeLampLeft = parts.model.brakeLampLeft;
    car->brakeLampRight = parts.model.brakeLampRight;
    parts.car = car;

    auto* player = bus->AddComponent<PlayerController>();
    // Index 0 is left and 1 is right, matching the numbers the signal buttons pass to ToggleSen.
    // The next line hands over the whole brake group, while CarControl has the two lamps inside
    // it: a lamp shows only when both are active.
    player->senLamp = {parts.model.signal[0], parts.model.signal[1]};
    player->brake = parts.model.brakeLamps;
    parts.player = player;

    // bumper and upper body: their own bodies, so each reports only its own contacts
    GameObject* bumper = Obj(rt, "Bumper", bus);
    bumper->layer = kPlayerLayer;
    bumper->AddComponent<host::Rigidbody>();
    // Covers z 10.25 to 10.95 while the bus's other boxes end at 10.1, so it stands 0.85 ahead of
    // them and meets a low obstacle in front first.
    Box(bumper, glm::vec3(0.0f, 1.1f, 10.6f), glm::vec3(4.8f, 1.6f, 0.7f));
    bumper->AddComponent<BumperCollider>()->player = player;

    GameObject* body = Obj(rt, "Body", bus);
    body->layer = kPlayerLayer;
    body->AddComponent<host::Rigidbody>();
    // Spans y 2.9 to 6.6 and so overlaps the lower box, which reaches 3.1. That works because
    // colliders on kPlayerLayer are not tested against each other.
    Box(body, glm::vec3(0.0f, 4.75f, -0.45f), glm::vec3(5.2f, 3.7f, 21.1f));
    body->AddComponent<BodyCollider>()->player = player;
    return parts;
}

CameraFollow* BuildCameraRig(Runtime& rt, const BusParts& bus) {
    GameObject* rig = Obj(rt, "CameraRig", nullptr, bus.bus->transform().localPosition);
    auto* follow = rig->AddComponent<CameraFollow>();
    follow->speed = 15.0f;

    // under the toll road's sign gantries (their signs hang from 8.7 up)
    GameObject* behind = Obj(rt, "CamBehind", rig, glm::vec3(0.0f, 7.9f, -27.0f), glm::vec3(8.5f, 0.0f, 0.0f));
    behind->AddComponent<host::Camera>()->fieldOfView = 58.0f;
    // From 24 up and 36 back, a tilt of 27 degrees aims the view's centre at the road about 47
    // ahead, just by the front of the bus.
    GameObject* high = Obj(rt, "CamHigh", rig, glm::vec3(0.0f, 24.0f, -36.0f), glm::vec3(27.0f, 0.0f, 0.0f));
    high->AddComponent<host::Camera>()->fieldOfView = 55.0f;
    // the driver's eye (right-hand drive)
    GameObject* cabin = Obj(rt, "CamCabin", rig, glm::vec3(1.3f, 4.4f, 9.2f), glm::vec3(4.0f, 0.0f, 0.0f));
    auto* cabinCam = cabin->AddComponent<host::Camera>();
    cabinCam->fieldOfView = 70.0f;
    cabinCam->nearClipPlane = 0.05f;
    Mesh(Obj(rt, "Bus_Cabin", cabin), "Bus_Cabin", host::MakeMaterial("Cabin"));
    // The mount carries the tilt, so the wheel below it starts with no rotation of its own and can
    // be turned about its own axis.
    GameObject* mount = Obj(rt, "WheelMount", cabin, glm::vec3(0.0f, -0.75f, 0.95f), glm::vec3(-30.0f, 0.0f, 0.0f));
    GameObject* wheel = Obj(rt, "SteeringWheel", mount);
    Mesh(wheel, "SteeringWheel", host::MakeMaterial("CabinWheel"));
    wheel->SetActive(false);

    // The order sets the view's index: behind 0, high 1, cabin 2. Keep the cabin last, because the
    // camera button's handler takes the last entry of cam for the cabin.
    for (GameObject* v : {behind, high, cabin}) {
        v->SetActive(false);
        follow->cam.emplace_back(v);
    }
    follow->cabinSteer = wheel;
    return follow;
}

}  // namespace scenes
