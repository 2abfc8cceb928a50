/*
 * Builds a demonstration drive in one call, in a fixed order: sky, driver object, road, bus,
 * traffic, kids, barrel and rain, HUD. The builders pass what they create to a single
 * `ShowcaseDriver`, which therefore has to exist before the road is laid. Its `curved` list
 * collects the materials of the road and of the things on it. The stage selects the road models,
 * while sky 3 also switches on the head lamps, the rain and the nearer fog. The cabin view is a
 * separate public function that the bus builder uses as well.
 */
#include "scenes/ShowcaseScene.h"

#include "host/Animator.h"
#include "host/Ui.h"
#include "host/UiWidgets.h"
#include "scenes/Look.h"
#include "scenes/PlayerBusBuilder.h"
#include "scenes/SkyLooks.h"
#include "scenes/WidgetKit.h"
#include "world/KidController.h"
#include "world/ShowcaseDriver.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace scenes {

using namespace look;  // the colours: scenes/Look.h

namespace {

// Piece length and lane positions come from the driver, so the layout built here and the driver's
// own figures cannot drift apart.
constexpr float kPiece = ShowcaseDriver::kPiece;
constexpr const float* kLanes = ShowcaseDriver::kLanes;

// Takes channels from 0 to 255 and returns them as 0 to 1 with full alpha: Rgb(92, 214, 92) gives
// about 0.36, 0.84, 0.36.
glm::vec4 Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

// ---------------------------------------------------------------- HUD

void BuildHud(host::Runtime& rt, ShowcaseDriver& d, Showcase& out) {
    host::GameObject* canvas = rt.CreateObject("HUD");
    auto* c = canvas->AddComponent<host::Canvas>();
    // Sizes and offsets below are in this 1280 by 720 space; 0.5 weighs the screen's width and
    // height equally when scaling.
    c->referenceResolution = {1280.0f, 720.0f};
    c->matchWidthOrHeight = 0.5f;

    // top left: distance and coins
    host::GameObject* panel = UiRect(rt, "ScorePanel", canvas, {0, 1}, {24, -20}, {300, 104}, {0, 1});
    UiImage(panel, "panel", glm::vec4(0.04f, 0.06f, 0.1f, 0.55f));
    host::GameObject* dl = UiRect(rt, "DistanceLabel", panel, {0, 1}, {20, -10}, {260, 24}, {0, 1});
    UiText(dl, "JARAK", 18, host::TextAnchor::UpperLeft, true, glm::vec4(1.0f, 0.82f, 0.3f, 1.0f));
    host::GameObject* dv = UiRect(rt, "Distance", panel, {0, 1}, {20, -34}, {260, 40}, {0, 1});
    // The driver and the returned `Showcase` share the same label, and likewise the same health
    // fill below.
    out.distance = d.distance = UiText(dv, "0.00 km", 32, host::TextAnchor::UpperLeft, true);
    host::GameObject* coin = UiRect(rt, "CoinIcon", panel, {1, 1}, {-112, -14}, {28, 28}, {0, 1});
    UiImage(coin, "coin", glm::vec4(1.0f));
    host::GameObject* cv = UiRect(rt, "Coins", panel, {1, 1}, {-78, -14}, {70, 28}, {0, 1});
    // A fixed sample amount: the label is stored neither in the driver nor in the result.
    UiText(cv, "1.250", 20, host::TextAnchor::UpperLeft, true);

    // top centre: health bar with its fuel icon
    host::GameObject* bar = UiRect(rt, "HealthBar", canvas, {0.5f, 1}, {0, -36}, {360, 30});
    UiImage(bar, "bar", glm::vec4(0.05f, 0.06f, 0.09f, 0.65f));
    // The fill is 10 units smaller than the bar both ways, which leaves a dark rim of 5 around it.
    host::GameObject* fill = UiRect(rt, "Fill", bar, {0.5f, 0.5f}, {0, 0}, {350, 20});
    out.health = d.health = UiImage(fill, "bar", Rgb(92, 214, 92));
    d.health->fillAmount = 0.7f;
    host::GameObject* fuel = UiRect(rt, "FuelIcon", bar, {0, 0.5f}, {-30, 0}, {34, 34});
    UiImage(fuel, "fuel", glm::vec4(1.0f));
    bar->AddComponent<host::Animator>()->defaultState = "Idle";

    // top right: pause and camera
    UiIconButton(rt, canvas, "Pause", {1, 1}, {-58, -56}, {76, 76}, "circle", "pause", 0.5f, kButtonBack);
    UiIconButton(rt, canvas, "Camera", {1, 1}, {-146, -56}, {76, 76}, "circle", "camera", 0.5f, kButtonBack);

    // bottom: steering buttons, horn with signals, pedals, speed
    UiIconButton(rt, canvas, "Left", {0, 0}, {100, 110}, {140, 140}, "rounded-large", "arrow-left", 0.5f, kButtonBack);
    UiIconButton(rt, canvas, "Right", {0, 0}, {260, 110}, {140, 140}, "rounded-large", "arrow-right", 0.5f, kButtonBack);
    UiIconButton(rt, canvas, "Horn", {0.5f, 0}, {0, 90}, {120, 120}, "circle", "horn", 0.55f, kButtonBack);
    UiIconButton(rt, canvas, "SignalLeft", {0.5f, 0}, {-120, 70}, {64, 64}, "circle", "signal-left", 0.55f, kButtonBack);
    UiIconButton(rt, canvas, "SignalRight", {0.5f, 0}, {120, 70}, {64, 64}, "circle", "signal-right", 0.55f, kButtonBack);
    UiIconButton(rt, canvas, "Hazard", {0.5f, 0}, {190, 70}, {64, 64}, "circle", "hazard", 0.55f, kButtonBack);
    host::GameObject* brake = UiRect(rt, "Brake", canvas, {1, 0}, {-250, 105}, {150, 120});
    UiImage(brake, "pedal-brake", glm::vec4(0.92f, 0.92f, 0.95f, 0.85f))->preserveAspect = true;
    brake->AddComponent<host::Button>();
    host::GameObject* gas = UiRect(rt, "Gas", canvas, {1, 0}, {-95, 120}, {110, 190});
    UiImage(gas, "pedal-gas", glm::vec4(0.92f, 0.92f, 0.95f, 0.85f))->preserveAspect = true;
    gas->AddComponent<host::Button>();
    // Anchored and pivoted at the right with right-aligned text, so a speed growing from one digit
    // to three extends to the left and its right edge stays put.
    host::GameObject* speed = UiRect(rt, "Speed", canvas, {1, 1}, {-40, -112}, {200, 60}, {1, 1});
    d.speedLabel = UiText(speed, "0", 44, host::TextAnchor::UpperRight, true);
    host::GameObject* unit = UiRect(rt, "SpeedUnit", canvas, {1, 1}, {-40, -160}, {200, 26}, {1, 1});
    UiText(unit, "km/h", 18, host::TextAnchor::UpperRight, false, glm::vec4(1.0f, 1.0f, 1.0f, 0.8f));
}

}  // namespace

// ---------------------------------------------------------------- models

host::GameObject* AddCabinView(host::Runtime& rt, host::GameObject* parent, int body, host::Camera** camera) {
    // The camera sits on the view object itself, and the cabin and the wheel mount are its
    // children, so moving the parent carries eye, dashboard and wheel together.
    host::GameObject* view = rt.CreateObject("CabinView", parent);
    // Body 1 puts the eye 0.9 higher than the other body.
    view->transform().localPosition = {1.3f, body == 1 ? 5.3f : 4.4f, 9.2f};
    view->transform().SetLocalEulerAngles({6.0f, 0.0f, 0.0f});
    auto* cam = view->AddComponent<host::Camera>();
    cam->fieldOfView = 62.0f;
    cam->nearClipPlane = 0.1f;
    if (camera) *camera = cam;
    host::GameObject* cabin = rt.CreateObject("Cabin", view);
    cabin->AddComponent<host::MeshRenderer>("Bus_Cabin", host::MakeMaterial("Cabin"));
    host::GameObject* mount = rt.CreateObject("SteerMount", view);
    // The mount holds the tilt, which leaves the wheel's own rotation free. A caller can then turn
    // the wheel by setting its z angle alone; with the tilt on the wheel itself, that would
    // overwrite it.
    mount->transform().localPosition = {0.0f, -0.75f, 0.95f};
    mount->transform().SetLocalEulerAngles({-30.0f, 0.0f, 0.0f});
    host::GameObject* wheel = rt.CreateObject("CabinSteer", mount);
    wheel->AddComponent<host::MeshRenderer>("SteeringWheel", host::MakeMaterial("Wheel"));
    // A caller that wants the wheel visible has to activate it, as BuildShowcaseBus does.
    wheel->SetActive(false);
    return wheel;
}

// ---------------------------------------------------------------- the scene

namespace {

// Sky, ambient light and fog of sky `skyId`, and a sun lighting the road from high up.
void BuildShowcaseSky(host::Runtime& rt, int skyId) {
    host::RenderSettings& rs = host::RenderSettings::Current();
    // `rs` refers to the current settings, so this resets them to defaults. It must come before
    // the assignments below, or values left by an earlier scene would remain.
    rs = host::RenderSettings{};
    rs.skybox = MakeSkyMaterial(skyId);
    static const glm::vec4 ambient[4] = {Rgb(86, 59, 0), Rgb(119, 129, 137), Rgb(131, 109, 51), Rgb(0, 0, 0)};
    // Indexed without a check: `skyId` must be 0 to 3, which BuildShowcaseScene ensures by
    // clamping.
    rs.ambientLight = ambient[skyId];
    rs.fogStartDistance = skyId == 3 ? 60.0f : 220.0f;
    rs.fogEndDistance = skyId == 3 ? 520.0f : 1150.0f;
    host::GameObject* sun = rt.CreateObject("Sun");
    auto* light = sun->AddComponent<host::Light>();
    light->type = host::LightType::Directional;
    light->intensity = 1.0f;
    // Reads the direction out of the sky material, so the skybox has to be set first.
    const glm::vec3 toSun = host::SkySunDirection(*rs.skybox);
    // a high sun lights the road better than the sky's low disc: keep the azimuth, lift it
    const glm::vec3 lit = glm::normalize(glm::vec3(toSun.x, std::max(toSun.y, 0.75f), toSun.z));
    // `lit` points towards the sun, so the light has to look the opposite way.
    sun->transform().LookAt(-lit);
}

// Nine road pieces of the stage, and in the city an intersection a little way ahead.
void BuildShowcaseRoad(host::Runtime& rt, ShowcaseDriver& driver, int stage) {
    // Pieces alternate between the two columns. Stage 0 names the same model twice, so it needs no
    // special case.
    static const char* ordinary[4][2] = {{"Road_Pantura", "Road_Pantura"},
                                         {"Road_Kampoeng_A", "Road_Kampoeng_B"},
                                         {"Road_Cipali_A", "Road_Cipali_B"},
                                         {"Road_Kota_A", "Road_Kota_B"}};
    auto roadMat = host::MakeMaterial("Road");
    // All nine pieces and the intersection share this one material, so it is listed once.
    driver.curved.push_back(roadMat);
    for (int i = 0; i < 9; ++i) {
        host::GameObject* piece = rt.CreateObject("Road");
        piece->transform().localPosition = {0.0f, 0.0f, static_cast<float>(i) * kPiece};
        piece->AddComponent<host::MeshRenderer>(ordinary[stage][i % 2], roadMat);
        driver.pieces.push_back(piece);
    }
    if (stage == 3) {
        // the pieces either side make room for it
        host::GameObject* cross = rt.CreateObject("Simpang");
        // Halfway between the origins of pieces 2 and 3. Unlike the pieces, the intersection is
        // not added to `driver.pieces`.
        cross->transform().localPosition = {0.0f, 0.0f, 2.5f * kPiece};
        cross->AddComponent<host::MeshRenderer>("Simpang_Kota", roadMat);
    }
}

// The player's bus, lamps lit at night, and the camera rig behind it or in its cabin.
void BuildShowcaseBus(host::Runtime& rt, const ShowcaseOptions& o, int skyId, ShowcaseDriver& driver, Showcase& out) {
    host::GameObject* bus = rt.CreateObject("Bus");
    bus->transform().localPosition = {kLanes[1], 0.0f, 40.0f};
    const BusModel model = AddBusModel(rt, bus, o.body, Rgb(228, 86, 38));
    driver.brakeLampLeft = model.brakeLampLeft;
    driver.brakeLampRight = model.brakeLampRight;
    driver.curved.push_back(model.body->sharedMaterial);
    // One turn signal is lit whatever the sky; the head lamps below are for night only.
    model.signal[0]->SetActive(true);
    if (skyId == 3) {
        model.headLights->SetActive(true);
        // The projector has no intensity of its own here, so the lamp's is multiplied into the
        // colour to make the light on the road match the lamp.
        model.projector->material->color = model.light->color * model.light->intensity;
    }
    driver.bus = out.bus = bus;
    host::GameObject* rig = rt.CreateObject("CameraRig");
    driver.rig = rig;
    if (o.cabin) {
        // Zero in both branches: the rig sits exactly at the bus, and the distance to the eye is
        // held by the view object under it.
        driver.rigOffset = {0.0f, 0.0f, 0.0f};
        host::GameObject* wheel = AddCabinView(rt, rig, o.body, nullptr);
        wheel->SetActive(true);
        wheel->transform().SetLocalEulerAngles({0.0f, 0.0f, -25.0f});
    } else {
        driver.rigOffset = {0.0f, 0.0f, 0.0f};
        host::GameObject* view = rt.CreateObject("ChaseView", rig);
        // Pitched down 13 degrees from a height of 14, the view centre meets the road about 61
        // units ahead of the camera, some 27 in front of the bus's origin.
        view->transform().localPosition = {0.0f, 14.0f, -34.0f};
        view->transform().SetLocalEulerAngles({13.0f, 0.0f, 0.0f});
        view->AddComponent<host::Camera>()->fieldOfView = 58.0f;
    }
    // Starts the rig on the bus, so the view is already in place before the driver has moved
    // anything.
    rig->transform().localPosition = bus->transform().localPosition;
}

// Traffic: cars of every kind, traffic buses and a tanker, some of them oncoming.
void BuildShowcaseTraffic(host::Runtime& rt, int count, std::mt19937& rng, ShowcaseDriver& driver) {
    static const char* kinds[] = {"Car_Sedan", "Car_Hatchback", "Car_SUV", "Car_Pickup", "Car_MiniVan",
                                  "Truck_Box", "Bus_DEF", "Car_Sedan", "Bus_SHD", "Car_Hatchback"};
    static const glm::vec4 paints[] = {Rgb(236, 236, 232), Rgb(200, 30, 36), Rgb(30, 70, 160), Rgb(25, 25, 28),
                                       Rgb(170, 172, 176), Rgb(240, 190, 40), Rgb(40, 130, 80), Rgb(120, 40, 120),
                                       Rgb(230, 120, 20), Rgb(60, 160, 200)};
    for (int i = 0; i < count; ++i) {
        // Only index 3 is the tanker, so it takes a count of at least four to appear.
        const bool tanker = i == 3;
        // Every third vehicle (2, 5, 8 ...) is oncoming and uses lanes 2 and 3 in turn. The others
        // use lanes 0 and 1 in pairs: 0 and 1 in lane 0, 3 and 4 in lane 1, 6 and 7 in lane 0
        // again.
        const bool oncoming = i % 3 == 2;
        host::GameObject* car = rt.CreateObject(tanker ? "Pertamina Tanker" : "Car");
        const float lane = oncoming ? kLanes[2 + i % 2] : kLanes[(i / 3) % 2];
        // Starts are 55 apart plus a random 0 to 25, so neighbours in the list begin between 30
        // and 80 apart and cannot change order. The generator is seeded from the options, which
        // makes a layout repeatable.
        const float z = 90.0f + 55.0f * static_cast<float>(i) + std::uniform_real_distribution<float>(0.0f, 25.0f)(rng);
        car->transform().localPosition = {lane, 0.0f, z};
        if (oncoming) car->transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
        // A material for each vehicle, since the paint is stored in it; a shared one would give
        // them all the last colour.
        auto mat = host::MakeMaterial("Traffic");
        mat->paint = tanker ? Rgb(40, 90, 170) : paints[i % 10];
        car->AddComponent<host::MeshRenderer>(tanker ? "Tanker" : kinds[i % 10], mat);
        driver.curved.push_back(mat);
        // The sign gives the direction: oncoming vehicles get -45, matching their half turn. The
        // rest get 30, 34, 38 or 42 by index, so vehicle 6 gets 38.
        driver.traffic.push_back({car, oncoming ? -45.0f : 30.0f + 4.0f * static_cast<float>(i % 4)});
    }
}

// Two groups of five kids, one on each roadside.
void BuildShowcaseKids(host::Runtime& rt, ShowcaseDriver& driver) {
    static const glm::vec4 shirts[] = {Rgb(230, 60, 60), Rgb(250, 250, 250), Rgb(60, 120, 220), Rgb(250, 200, 40),
                                       Rgb(70, 180, 90)};
    for (int gi = 0; gi < 2; ++gi) {
        host::GameObject* group = rt.CreateObject("KidGroup");
        group->transform().localPosition = {gi == 0 ? 18.0f : -18.0f, 0.0f, gi == 0 ? 170.0f : 330.0f};
        for (int k = 0; k < 5; ++k) {
            host::GameObject* kid = rt.CreateObject("Kid", group);
            // A zigzag centred on the group: x switches between -0.7 and 0.7 while z runs from
            // -3.2 to 3.2 in steps of 1.6.
            kid->transform().localPosition = {static_cast<float>(k % 2) * 1.4f - 0.7f, 0.0f, static_cast<float>(k) * 1.6f - 3.2f};
            kid->transform().localScale = glm::vec3(0.9f + 0.05f * static_cast<float>(k % 3));
            auto mat = host::MakeMaterial("Shirt");
            // Adding the group index shifts the colours by one, so kids at the same place in the
            // two groups wear different shirts.
            mat->paint = shirts[(k + gi) % 5];
            kid->AddComponent<host::MeshRenderer>(k % 2 ? "Kid_B" : "Kid_A", mat);
            auto* child = kid->AddComponent<KidController>();
            child->anim = kid->AddComponent<host::Animator>();
            // Phases run from 0 to 1.2 in steps of 0.3, to keep the five from jumping in step.
            child->jumpPhase = static_cast<float>(k) * 0.3f;
            driver.curved.push_back(mat);
        }
        driver.kidGroups.push_back(group);
    }
}

// The fuel barrel floating over a lane, and the rain of the rainy night.
void BuildShowcaseBarrelAndRain(host::Runtime& rt, int skyId, ShowcaseDriver& driver) {
    host::GameObject* barrel = rt.CreateObject("FuelBarrel");
    barrel->transform().localPosition = {kLanes[2], 2.8f, 140.0f};
    auto barrelMat = host::MakeMaterial("FuelBarrel");
    barrel->AddComponent<host::MeshRenderer>("FuelBarrel", barrelMat);
    driver.curved.push_back(barrelMat);
    driver.barrel = barrel;

    // For the other skies `driver.rain` is not assigned, so code that uses it has to allow for
    // there being no rain.
    if (skyId == 3) {
        host::GameObject* rain = rt.CreateObject("Rain");
        auto rainMat = host::MakeMaterial("Rain", glm::vec4(0.7f, 0.75f, 0.85f, 0.35f));
        // Additive streaks brighten what lies behind them instead of covering it.
        rainMat->blend = host::BlendMode::Additive;
        rain->AddComponent<host::MeshRenderer>("Rain", rainMat);
        driver.rain = rain;
    }
}

}  // namespace

Showcase BuildShowcaseScene(host::Runtime& rt, const ShowcaseOptions& o) {
    host::BuildScope build;
    Showcase out;
    std::mt19937 rng(o.seed);
    // Both numbers index tables of four, so out-of-range options are pulled to the nearest end:
    // stage 7 becomes 3 and -1 becomes 0.
    const int stage = std::clamp(o.stage, 0, 3);
    const int skyId = std::clamp(o.sky, 0, 3);

    BuildShowcaseSky(rt, skyId);
    auto* driver = rt.CreateObject("Showcase")->AddComponent<ShowcaseDriver>();
    driver->seed = o.seed;
    driver->sway = skyId != 3;
    BuildShowcaseRoad(rt, *driver, stage);
    BuildShowcaseBus(rt, o, skyId, *driver, out);
    // At least one vehicle is built, even when the options ask for none.
    BuildShowcaseTraffic(rt, std::max(o.traffic, 1), rng, *driver);
    BuildShowcaseKids(rt, *driver);
    BuildShowcaseBarrelAndRain(rt, skyId, *driver);
    BuildHud(rt, *driver, out);
    return out;
}

}  // namespace scenes
