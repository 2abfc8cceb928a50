#include "app/RunSetup.h"

#include "host/Files.h"
#include "host/PrefStore.h"
#include "platform/LocalAnalytics.h"
#include "scenes/RunScene.h"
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

namespace app {

namespace {
scenes::RunControls* Controls() { return scenes::RunControls::Instance.get(); }
}  // namespace

int ClaimDataDir(const Options& common, double waitSeconds, host::DirLock& lock) {
    const std::filesystem::path dir = common.dataDir.empty() ? host::DataDir::DefaultDir() : common.dataDir;
    // (a wait longer than a day is a day: the deadline must not overflow the clock)
    const auto wait = std::chrono::duration<double>(std::min(waitSeconds, 86400.0));
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(wait);
    bool said = false;
    for (;;) {
        std::string error;
        switch (lock.TryAcquire(dir, &error)) {
            case host::DirLock::Result::Acquired: return 0;
            case host::DirLock::Result::Failed:
                std::fprintf(stderr, "parapap: %s; playing on, but progress may not be saved\n", error.c_str());
                return 0;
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
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

host::Runtime::Options RuntimeOptions(const Options& common, bool headless) {
    host::Runtime::Options ro;
    ro.dataDir = common.dataDir;
    ro.configDir = common.configDir;
    ro.seed = common.seed ? common.seed : (headless ? 1 : 0);
    ro.clock = common.clock;
    ro.headless = headless;
    return ro;
}

void SetUpRun(host::Runtime& rt, const RunOptions& run) {
    rt.SetAnalytics(std::make_unique<platform::LocalAnalytics>(rt.data().path() / "analytics.jsonl"));
    if (run.mode) rt.prefs().SetInt("Mode", *run.mode);
    if (run.stage) rt.prefs().SetInt("StageID", *run.stage);
    if (run.skipTutorials)
        for (eGameMode mode : {eGameMode::FUEL, eGameMode::RUSH, eGameMode::TWO_WAY})
            rt.prefs().SetInt(TutorialManager::TutorialKey(mode), 1);
    SkyboxController::fixedID = run.sky;
    MiscManager::overlayAtStart = run.debugOverlay;
    scenes::RegisterScenes(rt);
    rt.LoadScene(scenes::kRunSceneName);
}

bool LoadInputScript(const RunOptions& run, std::optional<InputScript>& script) {
    if (run.inputPath.empty()) return true;
    std::string error;
    script = InputScript::Load(run.inputPath, &error);
    if (script) return true;
    std::fprintf(stderr, "parapap: --input: %s\n", error.c_str());
    return false;
}

bool OpenTrace(const RunOptions& run, std::ofstream& trace) {
    if (run.tracePath.empty()) return true;
    trace.open(run.tracePath, std::ios::trunc);
    if (trace) return true;
    std::fprintf(stderr, "parapap: --trace: cannot write '%s'\n", run.tracePath.c_str());
    return false;
}

void SceneTarget::Hold(const std::string& b) {
    if (auto* c = Controls()) c->Hold(b);
}
void SceneTarget::Release(const std::string& b) {
    if (auto* c = Controls()) c->Release(b);
}
void SceneTarget::Tap(const std::string& b) {
    if (auto* c = Controls()) c->Tap(b);
}
void SceneTarget::Tilt(float x) { rt_.input.acceleration.x = x; }
void SceneTarget::DragWheel(float degrees) {
    if (auto* c = Controls()) c->DragWheel(degrees);
}
bool SceneTarget::Shown(const std::string& b) const {
    const scenes::RunControls* c = Controls();
    const host::GameObject* w = c ? c->Widget(b) : nullptr;
    return w && w->activeInHierarchy();
}
void SceneTarget::Key(const std::string& key) {
    rt_.input.lastDevice = host::InputDevice::Keyboard;
    rt_.input.PressKey(key), rt_.input.ReleaseKey(key);
}

}  // namespace app
