#include "app/HeadlessRun.h"

#include "app/Autopilot.h"
#include "app/InputScript.h"
#include "app/OfferAnswers.h"
#include "app/ReplayHooks.h"
#include "app/RunSetup.h"
#include "driving/CameraFollow.h"
#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/RunState.h"
#include "driving/UIManager.h"
#include "host/Audio.h"
#include "host/AudioRecording.h"
#include "host/Files.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "progress/MissionManager.h"
#include "progress/RunStatistics.h"
#include "progress/ScoreManager.h"
#include "scenes/MenuScene.h"
#include "scenes/RunScreens.h"
#include "services/MemoryManager.h"
#include "services/MiscManager.h"
#include "scenes/RunScene.h"
#include "world/GameManager.h"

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
constexpr double kOfferSeconds = 60.0;   // at most this long is waited for the offers after a game over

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
    j["state"] = static_cast<int>(RunState::GameState);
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

namespace {

// The summary of the run scene in play: its mode, stage, figures and coins.
class RunSummary {
public:
    explicit RunSummary(host::Runtime& rt)
        : mode_(GameManager::MODE),
          bestBefore_(rt.prefs().GetInt(UIManager::HighscoreKey(GameManager::MODE), 0)),
          startFrame_(rt.frameCount()),
          wallStart_(std::chrono::steady_clock::now()) {}

    void Frame(float dt) {
        if (RunState::GameState == eGameState::STATE_PLAYING) playing_ += dt;
    }
    // The figures as they stand now (read while the run scene is still there).
    nlohmann::ordered_json Read(host::Runtime& rt, const Autopilot* pilot) const {
        const bool over = RunState::GameState == eGameState::STATE_OVER;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
        nlohmann::ordered_json out;
        out["mode"] = ModeName(mode_);
        out["stage"] = rt.prefs().GetInt("StageID", 0);
        out["game_over"] = over;
        out["seconds_played"] = std::round(playing_ * 100.0) / 100.0;
        out["distance"] = ScoreManager::Distance();
        out["duration"] = ScoreManager::Duration();
        out["parapap"] = ScoreManager::Parapap();
        out["opposite_distance"] = ScoreManager::OppositeDistance();
        const bool twoWay = mode_ == eGameMode::TWO_WAY;
        out["money"] = {{"distance", ScoreManager::DistanceMoney()},
                        {"duration", ScoreManager::DurationMoney()},
                        {"parapap", ScoreManager::ParapapMoney()},
                        {"opposite", twoWay ? ScoreManager::OppositeMoney() : 0},
                        {"bonus", ScoreManager::BonusCoin()},
                        {"total", UIManager::TotalMoney()}};
        out["total_score"] = ScoreManager::TotalScore();
        out["new_best"] = over && rt.prefs().GetInt(UIManager::HighscoreKey(mode_), 0) > bestBefore_;
        out["frames"] = rt.frameCount() - startFrame_;
        out["wall_seconds"] = std::round(wall * 10000.0) / 10000.0;
        const RunStatistics* stats = RunStatistics::Instance.get();
        out["traffic_spawned"] = stats ? stats->trafficSpawned : 0;
        out["overtakes"] = stats ? stats->overtakes : 0;
        out["kid_groups"] = stats ? stats->kidGroups : 0;
        out["crashes"] = stats ? stats->crashes : 0;
        if (const UIManager* ui = UIManager::Instance.get()) {
            const UIManager::OfferRecord& o = ui->offers();
            const bool over = RunState::GameState == eGameState::STATE_OVER;
            out["offers"] = {{"revive", o.revive},
                             {"end", over ? o.end : "none"},
                             {"double_credited", o.doubleCredited},
                             {"interstitial", o.interstitial}};
        }
        if (const MissionManager* m = MissionManager::Instance.get())
            out["mission"] = {{"type", ToString(MissionManager::Type)},
                              {"target", m->target},
                              {"progress", m->playerProgress},
                              {"complete", m->isComplete},
                              {"prize", m->prize},
                              {"prize_paid", MissionManager::PrizePaid()}};
        if (pilot) pilot->Report(out);
        return out;
    }

private:
    eGameMode mode_;
    int bestBefore_;
    long long startFrame_;
    std::chrono::steady_clock::time_point wallStart_;
    double playing_ = 0.0;
};

bool InRunScene(host::Runtime& rt) { return rt.activeScene().name() == scenes::kRunSceneName; }

}  // namespace

int RunHeadlessGame(const Options& common, const RunOptions& run) {
    std::optional<replay::Replay> watched;
    if (!run.replayPath.empty())
        if (const int refused = ReplayHooks::Load(run.replayPath, watched)) return refused;
    std::optional<InputScript> script;
    if (!LoadInputScript(run, script)) return 2;
    std::ofstream trace;
    if (!OpenTrace(run, trace)) return 2;

    const host::Runtime::Options ro = RuntimeOptions(common, true);
    host::Runtime rt(ro);
    RunOptions setup = run;
    if (watched) setup.selfClosingAdverts = watched->selfClosingAdverts;
    ReplayHooks replays(rt, run, std::move(watched), false);
    if (!replays.Prepare()) return 1;
    replays.Install(ro.seed, setup.selfClosingAdverts.value_or(true));
    SetUpRun(rt, setup);
    SceneTarget target(rt);
    // the offers are declined unless asked otherwise, or left to the script that plays (or
    // to the replay)
    std::unique_ptr<OfferAnswers> answers;
    if (replays.Playing()) {
    } else if (const auto a = ParseOfferAnswer(run.offers)) answers = std::make_unique<OfferAnswers>(rt, *a);
    else if (!script) answers = std::make_unique<OfferAnswers>(rt, OfferAnswer::Decline);

    // Each run scene that takes over is one run: its own autopilot and its summary line,
    // printed when it ends (game over, or the scene left) and at the end of the journey.
    std::unique_ptr<Autopilot> pilot;
    std::optional<RunSummary> current;
    nlohmann::ordered_json last;  // the current run's figures after the latest frame
    bool printed = false;
    const host::Scene* scene = nullptr;
    auto beginScene = [&] {
        scene = &rt.activeScene();
        current.reset();
        pilot.reset();
        printed = false;
        if (!InRunScene(rt)) return;
        current.emplace(rt);
        if (run.autopilot) pilot = std::make_unique<Autopilot>(rt, ro.seed);
        last = current->Read(rt, pilot.get());
    };
    auto print = [&] {
        if (!current || printed) return;
        std::printf("%s\n", last.dump().c_str());
        printed = true;
    };
    beginScene();

    const double limit = run.maxSeconds >= 0.0 ? run.maxSeconds : kLongestRun;
    const float dt = 1.0f / static_cast<float>(UIManager::kFrameRate);
    host::VoiceId lastVoice = 0;
    int code = 0;
    auto going = [&] {
        if (replays.Playing()) return !replays.Finished();
        return rt.time() < limit - 1e-9 && (run.maxFrames < 0 || rt.frameCount() < run.maxFrames);
    };
    while (going()) {
        replays.BeforeStep();
        if (script) {
            script->RunDue(rt.time(), target);
            if (script->Failed()) {
                std::fprintf(stderr, "parapap: --input: %s\n", script->Error().c_str());
                code = 1;
                break;
            }
        }
        if (pilot) pilot->Tick();
        if (answers) answers->Tick();
        rt.Step(dt);
        if (&rt.activeScene() != scene) {
            print();  // the run scene was left (or reloaded)
            beginScene();
        } else if (current) {
            current->Frame(dt);
            last = current->Read(rt, pilot.get());
        }
        if (trace.is_open()) trace << TraceLine(rt, lastVoice).dump() << '\n';
        const bool over = current && RunState::GameState == eGameState::STATE_OVER;
        if (over && !printed && (answers || script || replays.Playing())) {
            // the end-of-run offers are answered before the run's line is written
            const double until = rt.time() + kOfferSeconds;
            while (!OfferAnswers::Settled(rt) && rt.time() < until && &rt.activeScene() == scene &&
                   !replays.Finished()) {
                replays.BeforeStep();
                if (script) script->RunDue(rt.time(), target);
                if (answers) answers->Tick();
                rt.Step(dt);
                if (trace.is_open()) trace << TraceLine(rt, lastVoice).dump() << '\n';
            }
            if (&rt.activeScene() == scene) last = current->Read(rt, pilot.get());
        }
        if (over) print();
        if (rt.quitRequested) break;  // the garage's quit question answered yes
        const bool scriptDone = !script || script->Finished();
        if (!run.journey) {
            if (over) break;  // a single run ends with its game over
        } else if (scriptDone && (over || rt.activeScene().name() == scenes::kMenuSceneName)) {
            break;  // a journey ends once its steps are done and it rests in the garage or a game over
        }
    }
    print();
    if (!replays.End()) code = 2;
    if (run.journey) {
        nlohmann::ordered_json end;
        end["scene"] = rt.activeScene().name();
        end["balance"] = MemoryManager::Instance ? MemoryManager::Instance->Coin() : 0;
        std::printf("%s\n", end.dump().c_str());
    }
    rt.Quit();
    MiscManager::KeepLogFile({});
    return code;
}

}  // namespace app
