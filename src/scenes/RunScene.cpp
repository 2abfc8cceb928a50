#include "driving/ControlMap.h"
#include "scenes/AccessibilityPanel.h"
#include "scenes/CaptionBuilder.h"
#include "scenes/RunScene.h"

#include "driving/BodyCollider.h"
#include "driving/BumperCollider.h"
#include "driving/ButtonSteer.h"
#include "driving/ButtonSteerPosition.h"
#include "driving/CameraFollow.h"
#include "driving/CarControl.h"
#include "driving/LeftRightInputManager.h"
#include "driving/PlayerController.h"
#include "driving/SteeringWheel.h"
#include "driving/UIInput.h"
#include "driving/UIManager.h"
#include "host/Animator.h"
#include "host/AudioSource.h"
#include "host/Log.h"
#include "host/Physics.h"
#include "host/PrefStore.h"
#include "host/Render.h"
#include "host/TuningFiles.h"
#include "host/Ui.h"
#include "host/UiModal.h"
#include "host/UiShapeLayout.h"
#include "progress/AndroidBackButtonHandler.h"
#include "progress/BalancingLibrary.h"
#include "progress/MissionManager.h"
#include "progress/RunStatistics.h"
#include "progress/ScoreManager.h"
#include "driving/RunControls.h"
#include "services/AudioManager.h"
#include "services/FirstStartCredit.h"
#include "services/LocalizationManager.h"
#include "services/MemoryManager.h"
#include "services/MiscManager.h"
#include "scenes/KidBuilder.h"
#include "scenes/MissionPanels.h"
#include "scenes/PlayerBusBuilder.h"
#include "scenes/WidgetKit.h"
#include "scenes/RunScreens.h"
#include "scenes/SceneryBuilder.h"
#include "scenes/DebugOverlayBuilder.h"
#include "scenes/ShareBuilder.h"
#include "scenes/TrafficBuilder.h"
#include "scenes/TutorialBuilder.h"
#include "scenes/WorldBuilder.h"
#include "world/AIManager.h"
#include "world/CurvedManager.h"
#include "world/FuelObject.h"
#include "world/GameManager.h"
#include "host/TuningFiles.h"
#include "services/AdMobController.h"
#include "world/RotatingItem.h"

#include <algorithm>
#include <cmath>

using host::GameObject;
using host::Runtime;

namespace scenes {

// ---------------------------------------------------------------- vehicle tuning

namespace {
bool Number(const nlohmann::json& j, const char* key, float& out, std::string& why) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number() || !std::isfinite(it->get<double>())) {
        why = std::string("'") + key + "' is not a number";
        return false;
    }
    out = it->get<float>();
    return true;
}
bool Integer(const nlohmann::json& j, const char* key, int& out, std::string& why) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer() || it->get<long long>() < -100000 || it->get<long long>() > 100000) {
        why = std::string("'") + key + "' is not a whole number";
        return false;
    }
    out = it->get<int>();
    return true;
}
bool Table(const nlohmann::json& j, const char* key, std::vector<float>& out, std::string& why) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array()) {
        why = std::string("'") + key + "' is not a list of numbers";
        return false;
    }
    out.clear();
    for (const auto& v : *it) {
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            why = std::string("'") + key + "' holds something that is not a number";
            return false;
        }
        out.push_back(v.get<float>());
    }
    return true;
}
}  // namespace

bool VehicleTuning::FromJson(const nlohmann::json& file, const std::string& kind, VehicleTuning& out,
                             std::string* error) {
    std::string why;
    VehicleTuning t;
    const auto entry = file.is_object() ? file.find(kind) : file.end();
    if (!file.is_object() || entry == file.end() || !entry->is_object()) {
        why = "no entry for this vehicle";
    } else {
        const nlohmann::json& j = *entry;
        if (Number(j, "acceleration", t.acceleration, why) && Number(j, "brakePower", t.brakePower, why) &&
            Number(j, "driftSpeed", t.driftSpeed, why) && Integer(j, "minSpeed", t.minSpeed, why) &&
            Integer(j, "maxSpeed", t.maxSpeed, why) && Integer(j, "totalGears", t.totalGears, why) &&
            Table(j, "changeGearLimit", t.changeGearLimit, why) && Table(j, "handling", t.handling, why)) {
            const size_t gears = static_cast<size_t>(std::max(t.totalGears, 0)) + 1;
            if (t.totalGears < 0)
                why = "'totalGears' is negative";
            else if (t.minSpeed > t.maxSpeed)
                why = "'minSpeed' is above 'maxSpeed'";
            else if (t.changeGearLimit.size() < gears)
                why = "'changeGearLimit' needs " + std::to_string(gears) + " entries";
            else if (t.handling.size() < gears)
                why = "'handling' needs " + std::to_string(gears) + " entries";
        }
    }
    if (!why.empty()) {
        if (error) *error = "vehicle '" + kind + "': " + why;
        return false;
    }
    out = std::move(t);
    return true;
}

VehicleTuning VehicleTuning::Load(const std::string& kind) {
    VehicleTuning t;
    std::string error;
    if (const auto j = host::TuningFiles::Read(kFileName, &error); j && !FromJson(*j, kind, t, &error))
        error = "data file '" + host::TuningFiles::PathOf(kFileName).string() + "': " + error;
    if (!error.empty()) host::Log::Error(error + "; built-in values used");
    return t;
}

void VehicleTuning::ApplyTo(CarControl& car) const {
    car.acceleration = acceleration;
    car.brakePower = brakePower;
    car.driftSpeed = driftSpeed;
    car.minSpeed = minSpeed;
    car.maxSpeed = maxSpeed;
    car.totalGears = totalGears;
    car.changeGearLimit = changeGearLimit;
    car.handling = handling;
}

// ---------------------------------------------------------------- building blocks

namespace {

constexpr float kLaneX[] = {-10.5f, -3.5f, 3.5f, 10.5f};
constexpr int kPlayerLayer = 8;  // the bus's own colliders never test against each other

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

const glm::vec4 kPedalColour{0.92f, 0.92f, 0.95f, 0.85f};
const glm::vec4 kSteerColour{0.05f, 0.07f, 0.1f, 0.5f};

// A pedal or steering button of a control set: its picture, or an icon on a dark plate.
UIInput* Pedal(Runtime& rt, GameObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size,
               const std::string& pedalSprite, const std::string& icon, float sensitivity, float gravity) {
    GameObject* g = UiRect(rt, name, parent, glm::vec2(0.5f), pos, size);
    if (!pedalSprite.empty()) {
        UiImage(g, pedalSprite, kPedalColour)->preserveAspect = true;
    } else {
        UiImage(g, "rounded-large", kSteerColour);
        UiImage(UiRect(rt, "Icon", g, glm::vec2(0.5f), glm::vec2(0.0f), size * 0.5f), icon,
                glm::vec4(1.0f, 1.0f, 1.0f, 0.95f))
            ->raycastTarget = false;
    }
    auto* in = g->AddComponent<UIInput>();
    in->sensitivity = sensitivity;
    in->gravity = gravity;
    return in;
}

// A group of controls that moves to the player's side ("SteerPos"); `steering` groups
// sit on the chosen side, pedal groups on the other.
LeftRightInputManager* SideGroup(Runtime& rt, const std::string& name, GameObject* parent, bool steering,
                                 glm::vec2 size) {
    const float y = size.y * 0.5f + 30.0f;
    const float x = size.x * 0.5f + 40.0f;
    GameObject* g = UiRect(rt, name, parent, glm::vec2(0.0f), glm::vec2(x, y), size);
    auto* lr = g->AddComponent<LeftRightInputManager>();
    const glm::vec2 left(0.0f, 0.0f), right(1.0f, 0.0f);
    if (steering) {
        lr->minAnchor = lr->maxAnchor = {left, right};
        lr->prefsPosition = {glm::vec2(x, y), glm::vec2(-x, y)};
    } else {
        lr->minAnchor = lr->maxAnchor = {right, left};
        lr->prefsPosition = {glm::vec2(-x, y), glm::vec2(x, y)};
    }
    return lr;
}

// Gas and brake of one control set.
void Pedals(Runtime& rt, GameObject* set, const std::string& suffix, UIInput*& gas, UIInput*& brake) {
    LeftRightInputManager* group = SideGroup(rt, "Pedals" + suffix, set, false, glm::vec2(300.0f, 190.0f));
    brake = Pedal(rt, group->gameObject(), "Brake" + suffix, glm::vec2(-70.0f, -15.0f), glm::vec2(150.0f, 130.0f),
                  "pedal-brake", "", 4.0f, 6.0f);
    gas = Pedal(rt, group->gameObject(), "Gas" + suffix, glm::vec2(85.0f, 0.0f), glm::vec2(110.0f, 190.0f), "pedal-gas",
                "", 2.0f, 2.0f);
}

struct BusParts {
    GameObject* bus = nullptr;
    CarControl* car = nullptr;
    PlayerController* player = nullptr;
    GameObject* chassis = nullptr;
    BusModel model;  // body and lamps
};

BusParts BuildBus(Runtime& rt) {
    BusParts parts;
    GameObject* bus = Obj(rt, "Bus", nullptr, glm::vec3(kLaneX[1], 0.0f, 0.0f));
    bus->tag = "Player";
    bus->layer = kPlayerLayer;
    parts.bus = bus;
    bus->AddComponent<host::Rigidbody>();
    // own collider: the lower body from the rear to the bumper
    Box(bus, glm::vec3(0.0f, 1.7f, -0.45f), glm::vec3(5.2f, 2.8f, 21.1f));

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
    player->senLamp = {parts.model.signal[0], parts.model.signal[1]};
    player->brake = parts.model.brakeLamps;
    parts.player = player;

    // bumper and upper body: their own bodies, so each reports only its own contacts
    GameObject* bumper = Obj(rt, "Bumper", bus);
    bumper->layer = kPlayerLayer;
    bumper->AddComponent<host::Rigidbody>();
    Box(bumper, glm::vec3(0.0f, 1.1f, 10.6f), glm::vec3(4.8f, 1.6f, 0.7f));
    bumper->AddComponent<BumperCollider>()->player = player;

    GameObject* body = Obj(rt, "Body", bus);
    body->layer = kPlayerLayer;
    body->AddComponent<host::Rigidbody>();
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
    GameObject* high = Obj(rt, "CamHigh", rig, glm::vec3(0.0f, 24.0f, -36.0f), glm::vec3(27.0f, 0.0f, 0.0f));
    high->AddComponent<host::Camera>()->fieldOfView = 55.0f;
    // the driver's eye (right-hand drive)
    GameObject* cabin = Obj(rt, "CamCabin", rig, glm::vec3(1.3f, 4.4f, 9.2f), glm::vec3(4.0f, 0.0f, 0.0f));
    auto* cabinCam = cabin->AddComponent<host::Camera>();
    cabinCam->fieldOfView = 70.0f;
    cabinCam->nearClipPlane = 0.05f;
    Mesh(Obj(rt, "Bus_Cabin", cabin), "Bus_Cabin", host::MakeMaterial("Cabin"));
    GameObject* mount = Obj(rt, "WheelMount", cabin, glm::vec3(0.0f, -0.75f, 0.95f), glm::vec3(-30.0f, 0.0f, 0.0f));
    GameObject* wheel = Obj(rt, "SteeringWheel", mount);
    Mesh(wheel, "SteeringWheel", host::MakeMaterial("CabinWheel"));
    wheel->SetActive(false);

    for (GameObject* v : {behind, high, cabin}) {
        v->SetActive(false);
        follow->cam.emplace_back(v);
    }
    follow->cabinSteer = wheel;
    return follow;
}

void BuildWorldLight(Runtime& rt) {
    host::RenderSettings::Reset();  // nothing of the garage's lighting carries over
    GameObject* sun = Obj(rt, "Sun", nullptr, glm::vec3(0.0f, 100.0f, 0.0f), glm::vec3(50.0f, -30.0f, 0.0f));
    auto* light = sun->AddComponent<host::Light>();
    light->type = host::LightType::Directional;
    light->intensity = 1.1f;
}

constexpr const char* kRunMusic = "RunMusic";

}  // namespace

// Process-wide services a run needs when the run scene is the first scene loaded.

void EnsureServices(Runtime& rt) {
    ControlMap::Load(rt);      // the player's keys, as stored
    ApplyInterfaceSize(rt);    // and the interface size
    if (!MemoryManager::Instance) {
        GameObject* services = rt.CreateObject("MemoryManager");
        services->AddComponent<MemoryManager>();
        services->AddComponent<FirstStartCredit>();
    }
    if (!MissionManager::Instance) rt.CreateObject("MissionManager")->AddComponent<MissionManager>();
    if (!BalancingLibrary::Instance) {
        auto* lib = rt.CreateObject("BalancingLibrary")->AddComponent<BalancingLibrary>();
        lib->LoadTables(host::TuningFiles::PathOf(BalancingLibrary::kFileName));
    }
}

// ---------------------------------------------------------------- the scene

namespace {
// The scene's own advert controller (a later run's copy reloads the banner of the first and
// goes) and the store page of the rate request, from data/adverts.json.
void BuildAdverts(Runtime& rt, UIManager& ui) {
    auto* ads = rt.CreateObject("AdMobController")->AddComponent<AdMobController>();
    std::string error;
    const auto j = host::TuningFiles::Read("adverts.json", &error);
    if (!j) {
        host::Log::Error(error + "; no store page, no advert units");
        return;
    }
    auto text = [&](const nlohmann::json& o, const char* key) {
        const auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    ui.storePageUrl = text(*j, "storePage");
    if (const auto units = j->find("units"); units != j->end() && units->is_object()) {
        ads->bannerAdUnitId = text(*units, "banner");
        ads->interstitialAdUnitId = text(*units, "interstitial");
        ads->rewardedAdUnitId = text(*units, "rewarded");
    }
}
// The three control sets (touch, tilt, wheel), each with its pedals, handed to the in-run
// screen and hidden until it shows the one of the chosen method; the wheel's image.
GameObject* BuildControlSets(Runtime& rt, GameObject* hud, UIManager* ui) {
    GameObject* touchSet = UiFill(rt, "TouchInput", hud);
    GameObject* tiltSet = UiFill(rt, "AccelInput", hud);
    GameObject* wheelSet = UiFill(rt, "WheelInput", hud);
    UIInput *gas = nullptr, *brake = nullptr;
    {
        LeftRightInputManager* steer = SideGroup(rt, "SteerButtons", touchSet, true, glm::vec2(330.0f, 150.0f));
        ui->leftInput = Pedal(rt, steer->gameObject(), "Left", glm::vec2(-80.0f, 0.0f), glm::vec2(140.0f, 140.0f), "",
                              "arrow-left", 4.0f, 8.0f);
        ui->rightInput = Pedal(rt, steer->gameObject(), "Right", glm::vec2(80.0f, 0.0f), glm::vec2(140.0f, 140.0f), "",
                               "arrow-right", 4.0f, 8.0f);
        Pedals(rt, touchSet, "", gas, brake);
        ui->gasInput = gas;
        ui->brakeInput = brake;
    }
    {
        Pedals(rt, tiltSet, "2", gas, brake);
        ui->gasInput2 = gas;
        ui->brakeInput2 = brake;
    }
    GameObject* wheelImage = nullptr;
    {
        // the wheel first, so it listens before its group is first placed
        GameObject* group = UiRect(rt, "WheelGroup", wheelSet, glm::vec2(0.0f), glm::vec2(170.0f, 170.0f),
                                   glm::vec2(260.0f, 260.0f));
        UiImage(group, "circle", kSteerColour)->raycastTarget = false;
        wheelImage = UiRect(rt, "Wheel", group, glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(240.0f, 240.0f));
        host::Image* img = UiImage(wheelImage, "steering-wheel", glm::vec4(1.0f, 1.0f, 1.0f, 0.92f));
        auto* wheel = wheelImage->AddComponent<SteeringWheel>();
        wheel->UI_Element = img;
        wheel->rectT = wheelImage->GetComponent<host::RectTransform>();
        auto* lr = group->AddComponent<LeftRightInputManager>();
        lr->minAnchor = lr->maxAnchor = {glm::vec2(0.0f), glm::vec2(1.0f, 0.0f)};
        lr->prefsPosition = {glm::vec2(170.0f, 170.0f), glm::vec2(-170.0f, 170.0f)};
        wheel->leftRight = lr;
        Pedals(rt, wheelSet, "3", gas, brake);
        ui->gasInput3 = gas;
        ui->brakeInput3 = brake;
    }
    ui->touchInput = touchSet;
    ui->accelInput = tiltSet;
    ui->wheelInput = wheelSet;
    touchSet->SetActive(false);
    tiltSet->SetActive(false);
    wheelSet->SetActive(false);
    return wheelImage;
}

// The in-run screen fits its whole 1280 x 720 layout into any window (the controls keep
// their places); in a square window the figures at the top corners are drawn a little
// larger, in a tall one much larger (the canvas is tall there, the figures would be small)
// with the bars that sit between them in a wide window under them.
void LayOutHudForShapes(GameObject& hud, host::UiShapeLayout& shapes) {
    shapes.fit = {glm::vec2(1280.0f, 720.0f), glm::vec2(1280.0f, 720.0f), glm::vec2(1280.0f, 720.0f)};
    constexpr float kScale[] = {1.0f, 1.2f, 1.8f};
    for (const char* name : {"ScorePanel", "ParapapPanel", "HighSpeedPanel", "OppositePanel", "MissionDashboard",
                             "PauseButton", "CameraButton", "SpeedPanel"}) {
        GameObject* g = hud.Find(name);
        const auto* r = g ? g->GetComponent<host::RectTransform>() : nullptr;
        if (!r) continue;
        for (const host::UiShape shape : {host::UiShape::Square, host::UiShape::Tall}) {
            const float k = kScale[static_cast<int>(shape)];
            shapes.Place(g, shape, {r->anchorMin, r->anchoredPosition * k, r->sizeDelta, r->pivot, k});
        }
    }
    for (const char* name : {"HealthBarFrame", "TimerFrame"})
        if (GameObject* g = hud.Find(name))
            shapes.Place(g, host::UiShape::Tall, {{0.5f, 1.0f}, {-30.0f, -490.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.5f});
    // the popups' cards grow with the figures (the settings card too)
    constexpr float kCardScale[] = {1.0f, 1.3f, 1.6f};
    for (const auto& popup : hud.children()) {
        if (!popup->GetComponent<host::UiModal>()) continue;
        for (const auto& card : popup->children()) {
            const auto* r = card->GetComponent<host::RectTransform>();
            if (!r || r->anchorMin != glm::vec2(0.5f)) continue;
            for (const host::UiShape shape : {host::UiShape::Square, host::UiShape::Tall}) {
                const float k = kCardScale[static_cast<int>(shape)];
                shapes.Place(card.get(), shape, {r->anchorMin, r->anchoredPosition * k, r->sizeDelta, r->pivot, k});
            }
        }
    }
    if (GameObject* g = hud.Find("BarrelIndicator"))
        shapes.Place(g, host::UiShape::Tall, {{0.5f, 1.0f}, {0.0f, -560.0f}, glm::vec2(0.0f), glm::vec2(-1.0f), 1.5f});
}

// The traffic, each vehicle with the pool of light of its headlamps; returns its spawner.
AIManager* BuildLitTraffic(Runtime& rt, GameObject* bus) {
    // the live-vehicle count is for the debug overlay, not the player's screen
    const Traffic traffic = BuildTraffic(rt, bus, TrafficOptions{});
    for (CarControl* t : traffic.templates) {
        const auto* box = t->GetComponent<host::BoxCollider>();
        const float nose = box ? box->center.z + box->size.z * 0.5f : 4.5f;
        AddHeadLightPool(rt, t->gameObject(), glm::vec3(0.0f, 2.4f, nose + 0.5f), true);
    }
    return traffic.manager;
}

}  // namespace

void BuildRunScene(Runtime& rt) {
    host::BuildScope scope;
    host::Physics::IgnoreLayerCollision(kPlayerLayer, kPlayerLayer, true);
    EnsureServices(rt);
    rt.CreateObject("RunStatistics")->AddComponent<RunStatistics>();  // before anything it counts

    const Scenery scenery = BuildSky(rt);
    BuildWorldLight(rt);
    rt.CreateObject("AudioManager")->AddComponent<AudioManager>()->musicID = kRunMusic;
    const BusParts bus = BuildBus(rt);
    FollowWithRain(scenery, bus.bus);
    // the headlamps are lit in every run; their pool of light on the road only at night
    ControlHeadLights(bus.model.headLights, bus.model.projector, bus.model.light);
    bus.model.headLights->SetActive(true);
    WorldOptions worldOptions;
    worldOptions.busBody = bus.model.body;
    const World world = BuildWorld(rt, bus.bus, worldOptions);
    BuildKids(rt, bus.bus, world.kids);
    CameraFollow* rig = BuildCameraRig(rt, bus);

    // ---- the in-run screen
    GameObject* hud = rt.CreateObject("HUD");
    auto* canvas = hud->AddComponent<host::Canvas>();
    canvas->referenceResolution = glm::vec2(1280.0f, 720.0f);
    canvas->matchWidthOrHeight = 0.5f;
    auto* shapes = hud->AddComponent<host::UiShapeLayout>();
    auto* ui = hud->AddComponent<UIManager>();
    BuildAdverts(rt, *ui);
    auto* controls = hud->AddComponent<RunControls>();
    AIManager* spawner = BuildLitTraffic(rt, bus.bus);
    if (world.fuelBarrel) world.fuelBarrel->gameObject()->AddComponent<RotatingItem>()->rotationSpeed = {0.0f, 1.4f, 0.0f};

    RunScreenRefs screens;
    screens.ui = ui;
    screens.player = bus.player;
    screens.dashBoard = world.dashBoard;
    screens.rig = rig;
    std::map<std::string, GameObject*> named = BuildRunHud(rt, hud, screens);
    BuildMissionDashboard(rt, hud);
    BuildCaptions(rt, hud);

    GameObject* wheelImage = BuildControlSets(rt, hud, ui);

    controls->widgets = {
        {"left", ui->leftInput->gameObject()},
        {"right", ui->rightInput->gameObject()},
        {"wheel", wheelImage},
    };
    for (const auto& [name, widget] : named) controls->widgets.emplace(name, widget);
    // each control names its key or pad button while that device is in use
    for (UIInput* gas : {ui->gasInput.get(), ui->gasInput2.get(), ui->gasInput3.get()})
        UiDeviceKeyCap(rt, gas->gameObject(), "gas");
    for (UIInput* brake : {ui->brakeInput.get(), ui->brakeInput2.get(), ui->brakeInput3.get()})
        UiDeviceKeyCap(rt, brake->gameObject(), "brake");
    UiDeviceKeyCap(rt, ui->leftInput->gameObject(), "left");
    UiDeviceKeyCap(rt, ui->rightInput->gameObject(), "right");
    UiDeviceKeyCap(rt, wheelImage->parent(), "left", {0.0f, 0.5f});
    UiDeviceKeyCap(rt, wheelImage->parent(), "right", {1.0f, 0.5f});
    for (const char* name : {"horn", "camera", "pause", "signal-left", "signal-right", "hazard"})
        if (GameObject* w = controls->Widget(name)) UiDeviceKeyCap(rt, w, name);
    // the lessons over the controls, and under the panels: pausing during a lesson shows
    // the pause panel on top, and it takes the presses
    BuildTutorial(rt, hud, world.tutorial, controls);

    // the panels over everything, the share button on the game-over card among them
    const std::map<std::string, GameObject*> panels = BuildRunPanels(rt, hud, screens);
    for (const auto& [name, widget] : panels) controls->widgets.emplace(name, widget);
    GameObject* card = panels.at("retry")->parent();
    GameObject* share = BuildShare(rt, hud, card);
    controls->widgets.emplace("share", share);
    // the keyboard and the pad reach it as well, after retry and the garage
    if (auto* keys = card->parent()->GetComponent<host::FocusGroup>())
        keys->buttons.emplace_back(share->GetComponent<host::Button>());
    spawner->totalLabel = BuildDebugOverlay(rt)->trafficLabel;
    LayOutHudForShapes(*hud, *shapes);

    // the world bend over everything drawn but the cabin round the eye; the bus paints
    // are swapped onto renderers after they register, so they are bent from the start
    BendWorld(rt, {rig->gameObject()});
    if (world.game)
        for (const host::MaterialRef& paint : world.game->busMaterial) scenery.curve->Register(paint);
}

void RegisterRunScene(Runtime& rt) { rt.RegisterScene(kRunSceneName, kRunSceneBuildIndex, BuildRunScene); }

void ResetDrivingStatics() {
    UIManager::ResetStatics();
    PlayerController::ResetStatics();
    CameraFollow::ResetStatics();
    SteeringWheel::ResetStatics();
    ButtonSteerPosition::ResetStatics();
    LocalizationManager::ResetStatics();
    AudioManager::ResetStatics();
    AndroidBackButtonHandler::ResetStatics();
    MissionManager::ResetStatics();
}

}  // namespace scenes
