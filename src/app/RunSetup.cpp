/*
 * Brings a process from parsed options to its first scene, and gives input scripts a way to act on
 * that scene. ClaimDataDir comes before the runtime touches a save; SetUpRun then installs log,
 * analytics, services and adverts and stores the chosen settings before it loads a scene, so the
 * scene finds them in place. LoadInputScript and OpenTrace report trouble on stderr and leave the
 * stopping to their caller. SceneTarget passes script actions to the run's controls or queues them
 * as pointer and key input, and WhyNotTappable is the one test behind both TapChecked and Shown.
 */
#include "app/RunSetup.h"

#include "host/Files.h"
#include "host/Log.h"
#include "host/Ui.h"
#include "host/UiWidgets.h"
#include "host/PrefStore.h"
#include "platform/HouseAdverts.h"
#include "platform/LocalAnalytics.h"
#include "platform/ServiceGamesClient.h"
#include "driving/RunControls.h"
#include "services/CheckInternetConnection.h"
#include "services/CloudDataManager.h"
#include "scenes/RunScene.h"
#include "scenes/SceneIds.h"
#include "scenes/SplashScene.h"
#include "services/MiscManager.h"
#include "scenes/StartScene.h"
#include "world/GameManager.h"
#include "world/SkyboxController.h"
#include "world/TutorialManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {
// Looked up anew for each action, not stored, because the controls come and go with their scene.
// Null when there are none.
RunControls* Controls() { return RunControls::Find(); }
}  // namespace

int ClaimDataDir(const Options& common, double waitSeconds, host::DirLock& lock) {
    const std::filesystem::path dir = common.dataDir.empty() ? host::DataDir::DefaultDir() : common.dataDir;
    // (a wait longer than a day is a day: the deadline must not overflow the clock)
    const auto wait = std::chrono::duration<double>(std::min(waitSeconds, 86400.0));
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(wait);
    bool said = false;
    // The lock is tried before the deadline is looked at, so a wait of 0 still gets one attempt,
    // and a lock let go during the last sleep is still taken.
    for (;;) {
        std::string error;
        switch (lock.TryAcquire(dir, &error)) {
            case host::DirLock::Result::Acquired: return 0;
            case host::DirLock::Result::Failed:
                std::fprintf(stderr,
                             "parapap: %s; the game keeps its progress only in a data directory it can lock "
                             "(make it writable, or choose another with --data-dir)\n",
                             error.c_str());
                return kDataDirUnusable;
            // Leaves the switch, not the loop: Busy is the one result worth waiting on.
            case host::DirLock::Result::Busy: break;
        }
        if (std::chrono::steady_clock::now() >= until) {
            std::fprintf(stderr, "parapap: another Parapap game is using the data directory '%s'; close it first%s\n",
                         dir.c_str(), waitSeconds > 0.0 ? " (waited too long)" : "");
            return kDataDirBusy;
        }
        if (!said) {
            std::fprintf(stderr, "parapap: waiting for another Parapap game to finish with '%s'\n", dir.c_str());
            said = true;
        }
        // A short pause between attempts, so that a long wait does not keep a processor core busy.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

host::Runtime::Options RuntimeOptions(const Options& common, bool headless) {
    host::Runtime::Options ro;
    ro.dataDir = common.dataDir;
    ro.configDir = common.configDir;
    // A seed of 0 counts as not given: headless it becomes 1, in a window it is passed on as 0. So
    // --seed 7 gives 7 in both, and --seed 0 with --headless gives 1.
    ro.seed = common.seed ? common.seed : (headless ? 1 : 0);
    ro.clock = common.clock;
    ro.headless = headless;
    return ro;
}

void SetUpServices(host::Runtime& rt, const RunOptions& run) {
    const std::filesystem::path configDir = rt.prefs().File().parent_path();
    std::string error;
    platform::ServiceSettings settings = platform::ServiceSettings::Load(configDir, &error);
    // Not fatal: the start goes on with the settings that Load returned.
    if (!error.empty()) std::fprintf(stderr, "parapap: %s\n", error.c_str());
    // The command line wins over the file. This must come before the lines below, which hand the
    // address to the cloud screen and to the client.
    if (!run.serverUrl.empty()) settings.server = run.serverUrl;
    CloudDataManager::serviceAddress = settings.server;
    CloudDataManager::testAddress = settings.testUrl;
    CheckInternetConnection::probeAddress = settings.probeUrl;
    rt.SetPlayGames(std::make_unique<platform::ServiceGamesClient>(rt.mainThread(), rt.http(), settings.server,
                                                                   configDir / "service-token.json"));
}

void SetUpRun(host::Runtime& rt, const RunOptions& run) {
    // the debug log is kept beside the save, headless or in a window, for a bug report
    std::string logError;
    // A log that cannot be kept costs a warning, not the run.
    if (!MiscManager::KeepLogFile(rt.data().path() / "parapap.log", &logError)) host::Log::Warning(logError);
    rt.SetAnalytics(std::make_unique<platform::LocalAnalytics>(rt.data().path() / "analytics.jsonl"));
    SetUpServices(rt, run);
    // the house adverts; nobody closes a card in a headless run, so its cards close themselves
    platform::HouseAdvertOptions ads = platform::HouseAdvertOptions::Load();
    // When ParseAdFill yields no value, the fill that Load chose stands.
    if (const auto fill = platform::ParseAdFill(run.ads)) ads.fill = *fill;
    ads.selfClosing = run.selfClosingAdverts.value_or(rt.options().headless);
    rt.SetAdverts(std::make_unique<platform::HouseAdverts>(rt, std::move(ads)));
    // An option left out keeps the player's stored choice. The values go through the prefs because
    // other code reads them there; the ghost, for one, finds its stage under the same "StageID"
    // key.
    if (run.mode) rt.prefs().SetInt("Mode", *run.mode);
    if (run.stage) rt.prefs().SetInt("StageID", *run.stage);
    if (run.skipTutorials)
        for (eGameMode mode : {eGameMode::FUEL, eGameMode::RUSH, eGameMode::TWO_WAY})
            rt.prefs().SetInt(TutorialKey(mode), 1);
    SkyboxController::fixedID = run.sky;
    MiscManager::overlayAtStart = run.debugOverlay;
    scenes::RegisterScenes(rt);
    // Scenes are loaded by name, so they have to be registered first. A start other than "splash"
    // or "menu" means the run scene.
    if (run.start == "splash") rt.LoadScene(scenes::kSplashSceneName);
    else if (run.start == "menu") rt.LoadScene(scenes::kMenuSceneName);
    else rt.LoadScene(scenes::kRunSceneName);
}

bool LoadInputScript(const RunOptions& run, std::optional<InputScript>& script) {
    if (run.inputPath.empty()) return true;
    std::string error;
    // An empty optional with a result of true means no script was asked for; callers have to tell
    // that from a failed load by the return value.
    script = InputScript::Load(run.inputPath, &error);
    if (script) return true;
    std::fprintf(stderr, "parapap: --input: %s\n", error.c_str());
    return false;
}

bool OpenTrace(const RunOptions& run, std::ofstream& trace) {
    if (run.tracePath.empty()) return true;
    // An earlier trace of the same name is emptied, so the file holds one run.
    trace.open(run.tracePath, std::ios::trunc);
    if (trace) return true;
    std::fprintf(stderr, "parapap: --trace: cannot write '%s'\n", run.tracePath.c_str());
    return false;
}

// Without run controls in the scene, Hold, Release, Tap and DragWheel do nothing and say nothing;
// TapChecked is the one that gives a reason.
void SceneTarget::Hold(const std::string& b) {
    if (auto* c = Controls()) c->Hold(b);
}
void SceneTarget::Release(const std::string& b) {
    if (auto* c = Controls()) c->Release(b);
}
void SceneTarget::Tap(const std::string& b) {
    if (auto* c = Controls()) c->Tap(b);
}
namespace {
// The first object named `name` in the tree, active or not.
host::GameObject* FindNamed(host::GameObject* g, const std::string& name) {
    // The object itself is tested before its children and each child's branch is searched to the
    // end before the next, so among equal names the first in that order wins.
    if (g->name == name) return g;
    for (const auto& child : g->children())
        if (host::GameObject* found = FindNamed(child.get(), name)) return found;
    return nullptr;
}
host::GameObject* FindNamed(host::Runtime& rt, const std::string& name) {
    host::GameObject* found = nullptr;
    rt.ForEachLiveRoot([&](host::GameObject* root) {
        // The walk over the roots is not stopped by a match, so this test keeps the first one from
        // being replaced by a later root's.
        if (!found) found = FindNamed(root, name);
    });
    return found;
}
}  // namespace

// Run controls come first, so a control hides another object of the same name. `w` may be set even
// when a reason is returned; callers must look at the reason before using it.
std::string SceneTarget::WhyNotTappable(const std::string& b, host::GameObject*& w, bool& control) const {
    RunControls* controls = Controls();
    w = controls ? controls->Widget(b) : nullptr;
    control = w != nullptr;
    if (!w) w = FindNamed(rt_, b);
    const std::string scene = "scene " + rt_.activeScene().name();
    // An object waiting to be destroyed is still in the tree but counts as gone.
    if (!w || w->pendingDestroy()) return "no button of that name in " + scene;
    if (!w->activeInHierarchy()) return "not active in " + scene;
    host::Button* button = w->GetComponent<host::Button>();
    if (button && (!button->enabled() || !button->IsInteractable())) return "not interactable in " + scene;
    // a finger at its centre must reach what the widget itself would take the press with
    // (an open panel or an advert card over a run control takes the tap instead)
    if (button || control) {
        host::GameObject* hit = rt_.ui().Raycast(rt_.ui().ScreenCenter(*w));
        host::GameObject* taker = host::UiSystem::PressTargetOf(hit);
        // The press targets are compared, not the objects hit: a child of the widget that passes
        // its press on to the same target does not count as a cover.
        if (taker != host::UiSystem::PressTargetOf(w)) {
            // Names what would take the press, else what was hit, else "nothing" when the ray
            // meets no object.
            const host::GameObject* over = taker ? taker : hit;
            return std::string("covered by '") + (over ? over->name : "nothing") + "' in " + scene;
        }
    }
    return {};
}

std::string SceneTarget::TapChecked(const std::string& b) {
    host::GameObject* w = nullptr;
    bool control = false;
    if (std::string why = WhyNotTappable(b, w, control); !why.empty()) return why;
    if (control) {
        // No null test is needed: `control` is true only when Controls() has just supplied the
        // widget.
        Controls()->Tap(b);
        return {};
    }
    // a finger down and up at its centre, taken in the next frame's input like a player's
    const glm::vec2 p = rt_.ui().ScreenCenter(*w);
    // Down and Up share one id and the next tap gets a new one, so two taps queued for the same
    // frame stay separate fingers.
    const int id = nextPointer_++;
    rt_.input.QueuePointer({id, host::PointerPhase::Down, p});
    rt_.input.QueuePointer({id, host::PointerPhase::Up, p});
    return {};
}

std::string SceneTarget::SceneName() const { return rt_.activeScene().name(); }

void SceneTarget::Tilt(float x) { rt_.input.acceleration.x = x; }
void SceneTarget::DragWheel(float degrees) {
    if (auto* c = Controls()) c->DragWheel(degrees);
}
bool SceneTarget::Shown(const std::string& b) const {
    host::GameObject* w = nullptr;
    bool control = false;
    return WhyNotTappable(b, w, control).empty() && control;  // (tap-shown presses run controls)
}
void SceneTarget::Key(const std::string& key) {
    rt_.input.lastDevice = host::InputDevice::Keyboard;
    // "Shift+Tab": the modifier goes down with the key, as a player's hand does
    std::string name = key;
    std::vector<std::string> modifiers;
    // "Ctrl+Shift+Tab" yields "Left Ctrl", "Left Shift" and the key "Tab". A plus with nothing
    // after it is not a separator, so "Shift++" is Shift with the key "+", and "+" alone is a key.
    for (size_t plus; name.size() > 1 && (plus = name.find('+')) != std::string::npos && plus + 1 < name.size();) {
        const std::string mod = name.substr(0, plus);
        modifiers.push_back(mod == "Shift" || mod == "Ctrl" || mod == "Alt" ? "Left " + mod : mod);
        name = name.substr(plus + 1);
    }
    for (const std::string& m : modifiers) rt_.input.PressKey(m);
    rt_.input.PressKey(name), rt_.input.ReleaseKey(name);
    // Let go after the key, so the modifiers are down for the whole of its press.
    for (const std::string& m : modifiers) rt_.input.ReleaseKey(m);
}
void SceneTarget::KeyDown(const std::string& key) { host::KeyboardKeyDown(rt_, key); }
void SceneTarget::KeyUp(const std::string& key) { host::KeyboardKeyUp(rt_, key); }

}  // namespace app
