#include "app/HeadlessRun.h"

#include "app/Autopilot.h"
#include "app/InputScript.h"
#include "app/RunSetup.h"
#include "driving/CameraFollow.h"
#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/UIManager.h"
#include "host/Audio.h"
#include "host/AudioRecording.h"
#include "host/Files.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "progress/ScoreManager.h"
#include "scenes/RunScene.h"
#include "world/AIManager.h"
#include "world/GameManager.h"
#include "world/KidManager.h"
#include "world/SalipManager.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace app {

std::optional<int> ParseMode(const std::string& text) {
    if (text == "fuel") return 0;
    if (text == "rush") return 1;
    if (text == "two-way") return 2;
    return std::nullopt;
}

namespace {

constexpr double kLongestRun = 3600.0;  // a run the autopilot never ends stops after an hour

const char* ModeName(eGameMode m) {
    switch (m) {
        case eGameMode::FUEL: return "fuel";
        case eGameMode::RUSH: return "rush";
        case eGameMode::TWO_WAY: return "two-way";
    }
    return "?";
}

}  // namespace

// Each line lists every sound started since the last, so one that a script action started
// between two frames shows in the line after it.
nlohmann::ordered_json TraceLine(host::Runtime& rt, host::VoiceId& lastVoice) {
    nlohmann::ordered_json j;
    j["t"] = std::round(rt.time() * 1000.0) / 1000.0;
    j["state"] = static_cast<int>(UIManager::GameState);
    j["mode"] = static_cast<int>(GameManager::MODE);
    if (CarControl* car = PlayerController::Car()) {
        const glm::vec3 p = car->transform().position();
        j["x"] = p.x;
        j["z"] = p.z;
        j["speed"] = car->speed;
        j["gear"] = car->currentGear;
        j["changing_gear"] = car->isChangeGear;
        j["vertical"] = car->verticalInput;
        j["horizontal"] = car->horizontalInput;
    }
    if (PlayerController* bus = PlayerController::_Instance.get()) {
        j["health"] = bus->health;
        j["max_health"] = bus->maxHealth;
    }
    if (CameraFollow* cam = CameraFollow::Instance.get()) j["cam"] = cam->ActiveIndex();
    nlohmann::ordered_json audio = nlohmann::ordered_json::array();
    if (host::RecordingBackend* rec = rt.audio().recording()) {
        const auto& history = rec->history();
        auto from = history.end();
        while (from != history.begin() && std::prev(from)->voice > lastVoice) --from;
        for (auto it = from; it != history.end(); ++it) audio.push_back(it->name);
        if (!history.empty()) lastVoice = std::max(lastVoice, history.back().voice);
    }
    j["audio"] = audio;
    return j;
}

int RunHeadlessGame(const Options& common, const RunOptions& run) {
    std::optional<InputScript> script;
    if (!LoadInputScript(run, script)) return 2;
    std::ofstream trace;
    if (!OpenTrace(run, trace)) return 2;

    const host::Runtime::Options ro = RuntimeOptions(common, true);
    host::Runtime rt(ro);
    SetUpRun(rt, run);
    std::unique_ptr<Autopilot> pilot;
    if (run.autopilot) pilot = std::make_unique<Autopilot>(rt, ro.seed);
    SceneTarget target(rt);

    const eGameMode mode = GameManager::MODE;
    const int bestBefore = rt.prefs().GetInt(UIManager::HighscoreKey(mode), 0);
    const double limit = run.maxSeconds >= 0.0 ? run.maxSeconds : kLongestRun;
    const float dt = 1.0f / static_cast<float>(UIManager::kFrameRate);
    double playing = 0.0;
    const auto wallStart = std::chrono::steady_clock::now();
    host::VoiceId lastVoice = 0;
    while (rt.time() < limit - 1e-9 && (run.maxFrames < 0 || rt.frameCount() < run.maxFrames)) {
        if (script) script->RunDue(rt.time(), target);
        if (pilot) pilot->Tick();
        rt.Step(dt);
        if (UIManager::GameState == eGameState::STATE_PLAYING) playing += dt;
        if (trace.is_open()) trace << TraceLine(rt, lastVoice).dump() << '\n';
        if (UIManager::GameState == eGameState::STATE_OVER) break;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const bool over = UIManager::GameState == eGameState::STATE_OVER;

    nlohmann::ordered_json out;
    out["mode"] = ModeName(mode);
    out["stage"] = rt.prefs().GetInt("StageID", 0);
    out["game_over"] = over;
    out["seconds_played"] = std::round(playing * 100.0) / 100.0;
    out["distance"] = ScoreManager::Distance();
    out["duration"] = ScoreManager::Duration();
    out["parapap"] = ScoreManager::Parapap();
    out["opposite_distance"] = ScoreManager::OppositeDistance();
    const bool twoWay = mode == eGameMode::TWO_WAY;
    out["money"] = {{"distance", ScoreManager::DistanceMoney()},
                    {"duration", ScoreManager::DurationMoney()},
                    {"parapap", ScoreManager::ParapapMoney()},
                    {"opposite", twoWay ? ScoreManager::OppositeMoney() : 0},
                    {"bonus", ScoreManager::BonusCoin()},
                    {"total", UIManager::TotalMoney()}};
    out["total_score"] = ScoreManager::TotalScore();
    out["new_best"] = over && rt.prefs().GetInt(UIManager::HighscoreKey(mode), 0) > bestBefore;
    out["frames"] = rt.frameCount();
    out["wall_seconds"] = std::round(wall * 10000.0) / 10000.0;
    const AIManager* traffic = AIManager::Instance.get();
    const SalipManager* overtakes = SalipManager::Instance.get();
    out["traffic_spawned"] = traffic ? traffic->spawnedTotal : 0;
    out["overtakes"] = overtakes ? overtakes->overtakeTotal : 0;
    out["kid_groups"] = KidManager::spawnedThisRun;
    out["crashes"] = traffic ? traffic->playerCrashes : 0;
    if (pilot) pilot->Report(out);
    std::printf("%s\n", out.dump().c_str());
    rt.Quit();
    return 0;
}

}  // namespace app
