#include "driving/ControlMap.h"
#include "scenes/AccessibilityPanel.h"
#include "scenes/CaptionBuilder.h"
#include "scenes/RunScene.h"

#include "driving/AndroidBackButtonHandler.h"
#include "driving/BalancingLibrary.h"
#include "driving/BodyCollider.h"
#include "driving/BumperCollider.h"
#include "driving/ButtonSteer.h"
#include "driving/ButtonSteerPosition.h"
#include "driving/CameraFollow.h"
#include "driving/CarControl.h"
#include "driving/LeftRightInputManager.h"
#include "driving/PlayerController.h"
#include "driving/RunControls.h"
#include "driving/ScoreManager.h"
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
#include "host/TuningFiles.h"
#include "host/Ui.h"
#include "host/UiModal.h"
#include "host/UiShapeLayout.h"
#include "progress/MissionManager.h"
#include "progress/RunStatistics.h"
#include "scenes/DebugOverlayBuilder.h"
#include "scenes/KidBuilder.h"
#include "scenes/MissionPanels.h"
#include "scenes/PlayerBusBuilder.h"
#include "scenes/RunScreens.h"
#include "scenes/SceneryBuilder.h"
#include "scenes/ShareBuilder.h"
#include "scenes/TrafficBuilder.h"
#include "scenes/TutorialBuilder.h"
#include "scenes/WidgetKit.h"
#include "scenes/WorldBuilder.h"
#include "services/AdMobController.h"
#include "services/AudioManager.h"
#include "services/FirstStartCredit.h"
#include "services/LocalizationManager.h"
#include "services/MemoryManager.h"
#include "services/MiscManager.h"
#include "world/AIManager.h"
#include "world/CurvedManager.h"
#include "world/FuelObject.h"
#include "world/GameManager.h"
#include "world/RotatingItem.h"

#include <algorithm>
#include <cmath>

using host::GameObject;
using host::Runtime;

namespace scenes {

namespace {

void BuildWorldLight(Runtime& rt) {
    host::RenderSettings::Reset();  // nothing of the garage's lighting carries over
    GameObject* sun = rt.CreateObject("Sun");
    sun->transform().localPosition = glm::vec3(0.0f, 100.0f, 0.0f);
    sun->transform().SetLocalEulerAngles(glm::vec3(50.0f, -30.0f, 0.0f));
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
    const BusParts bus = BuildPlayerBus(rt);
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

// The scene is registered as a function, not as a built object. Loading the build number, as retry
// does, calls for a new build.
void RegisterRunScene(Runtime& rt) { rt.RegisterScene(kRunSceneName, kRunSceneBuildIndex, BuildRunScene); }

}  // namespace scenes
