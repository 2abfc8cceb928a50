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
#include "driving/ScoreManager.h"
#include "driving/UIManager.h"
#include "host/Audio.h"
#include "host/AudioRecording.h"
#include "host/Files.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "progress/MissionManager.h"
#include "progress/RunStatistics.h"
#include "scenes/MenuScene.h"
#include "scenes/RunScene.h"
#include "scenes/SceneIds.h"
#include "services/MemoryManager.h"
#include "services/MiscManager.h"
#include "services/save/GameData.h"
#include "services/save/SaveLoad.h"
#include "world/GameManager.h"
#include "world/RoadManager.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace app {

std::optional<int> ParseMode(const std::string& text) {
    for (eGameMode m : {eGameMode::FUEL, eGameMode::RUSH, eGameMode::TWO_WAY})
        if (text == ModeId(m)) return static_cast<int>(m);
    return std::nullopt;
}

namespace {

constexpr double kLongestRun = 3600.0;  // game time one scene may take when no limit is given
constexpr double kOfferSeconds = 60.0;   // at most this long is waited for the offers after a game over
constexpr int kSaveNotWritten = 4;       // exit code: the run's coins did not all reach the save file

}  // namespace

// Each line lists every sound started since the last, so one that a script action started
// between two frames shows in the line after it.
nlohmann::ordered_json TraceLine(host::Runtime& rt, host::VoiceId& lastVoice) {
    nlohmann::ordered_json j;
    // Rounded to whole milliseconds to keep the lines short: 0.016667 is written as 0.017.
    j["t"] = std::round(rt.time() * 1000.0) / 1000.0;
    j["state"] = static_cast<int>(RunState::GameState);
    j["mode"] = static_cast<int>(GameManager::MODE);
    // Without a car the keys from "x" to "horizontal" are left out rather than written as zero, so
    // a reader of the trace must allow for missing keys. Health and camera follow the same rule.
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
    // Walks back from the newest sound to the first one already written, which relies on voice ids
    // rising through the history. With lastVoice 5 and voices 4, 5, 6, 7 the names of 6 and 7 are
    // listed and lastVoice becomes 7. Under a backend that does not record, the list stays empty
    // and lastVoice is untouched.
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
    // Must be built as the run begins: the stored best score is taken here because the game over
    // may replace it, and the frame count and wall clock are taken as starting points for later
    // differences.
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
        out["mode"] = ModeId(mode_);
        out["stage"] = RoadManager::Stage();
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
        if (!MemoryManager::SaveError().empty()) out["save_error"] = MemoryManager::SaveError();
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

// Tells a run from the splash and the garage by the scene's name alone.
bool InRunScene(host::Runtime& rt) { return rt.activeScene().name() == scenes::kRunSceneName; }

}  // namespace

namespace {

// The balance of the record the save file holds: 0 with no save yet (a new player has
// nothing), none when the file cannot be read.
nlohmann::ordered_json SavedBalance(host::Runtime& rt) {
    const std::filesystem::path file = rt.data().path() / SaveLoad::filename;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return 0;
    std::string why;
    const std::optional<std::vector<uint8_t>> bytes = host::ReadFileBytes(file, &why, GameData::kMaxFileBytes);
    if (!bytes) return nullptr;
    const GameDataResult r = GameData::FromBytes(*bytes);
    if (!r) return nullptr;
    return MemoryManager::BalanceFromStored(r.record->coin);
}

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
    rt.input.motionSensor = true;  // the script's "tilt" lines are its readings
    RunOptions setup = run;
    if (watched) setup.selfClosingAdverts = watched->selfClosingAdverts;
    ReplayHooks replays(rt, run, std::move(watched), false);
    if (!replays.Prepare()) return 1;
    replays.Install(ro.seed, setup.selfClosingAdverts.value_or(true));
    SetUpRun(rt, setup);
    SceneTarget target(rt);
    // the offers are declined unless asked otherwise, or left to the script that plays (a
    // replay answers them as they were answered)
    std::unique_ptr<OfferAnswers> answers;
    if (replays.Playing()) {
    } else if (const auto a = ParseOfferAnswer(run.offers)) answers = std::make_unique<OfferAnswers>(rt, *a);
    else if (!script) answers = std::make_unique<OfferAnswers>(rt, OfferAnswer::Decline);

    // Each run scene that takes over is one run: its own autopilot and its summary line,
    // printed once, when it ends (game over and its offers answered) or when it is left.
    // A scene that has just taken over has not started yet: until its first frame the run
    // state is still the previous run's, so nothing of the new run is read before it.
    std::unique_ptr<Autopilot> pilot;
    std::optional<RunSummary> current;
    nlohmann::ordered_json last;  // the current run's figures, read when it ends or is left
    bool printed = false;
    const host::Scene* scene = nullptr;
    double sceneSince = 0.0;  // game time when the scene took over
    long long sceneFrames = 0;  // frames played in it
    double overAt = -1.0;  // when the current run's game over was seen
    auto beginScene = [&] {
        scene = &rt.activeScene();
        sceneSince = rt.time();
        sceneFrames = 0;
        overAt = -1.0;
        current.reset();
        pilot.reset();
        printed = false;
        if (!InRunScene(rt)) return;
        current.emplace(rt);
        if (run.autopilot) pilot = std::make_unique<Autopilot>(rt, ro.seed);
    };
    // The figures are read when the run ends, when its scene is left and at the end, never
    // during play: a run scene about to go is read while it is still there.
    auto read = [&] {
        if (current && !printed && sceneFrames > 0 && &rt.activeScene() == scene) last = current->Read(rt, pilot.get());
    };
    rt.SetSceneLeaveCallback([&](const host::Scene&) { read(); });
    auto print = [&] {
        if (!current || printed || sceneFrames == 0) return;
        std::printf("%s\n", last.dump().c_str());
        printed = true;
    };
    beginScene();

    // Limits: --max-seconds of game time and --frames for the whole game; without them a
    // scene stops after an hour of game time (a run the autopilot never ends, a journey
    // waiting for a step that cannot come).
    const float dt = 1.0f / static_cast<float>(UIManager::kFrameRate);
    // without a script, a journey given a limit plays to it rather than ending at rest
    const bool playToLimit = !script && (run.maxFrames >= 0 || run.maxSeconds >= 0.0);
    host::VoiceId lastVoice = 0;
    int code = 0;
    std::string stopped;  // why the game stopped before it was done, for a script left unfinished
    for (;;) {
        if (replays.Playing()) {
            if (replays.Finished()) break;  // every recorded frame played
        } else if (run.maxSeconds >= 0.0 && rt.time() >= run.maxSeconds - 1e-9) {
            std::ostringstream limit;
            limit << "--max-seconds " << run.maxSeconds << " of game time";
            stopped = limit.str();
            break;
        }
        if (run.maxFrames >= 0 && rt.frameCount() >= run.maxFrames) {
            stopped = "--frames " + std::to_string(run.maxFrames);
            break;
        }
        if (run.maxSeconds < 0.0 && rt.time() - sceneSince >= kLongestRun - 1e-9) {
            stopped = "an hour of game time in scene " + rt.activeScene().name();
            break;
        }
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
        } else {
            ++sceneFrames;
            if (current) current->Frame(dt);
        }
        if (trace.is_open()) trace << TraceLine(rt, lastVoice).dump() << '\n';
        if (current && sceneFrames > 0 && RunState::GameState == eGameState::STATE_OVER && !printed) {
            // the end-of-run offers are answered (by --offers or the script) before the
            // run's line is written, for at most kOfferSeconds
            if (overAt < 0.0) overAt = rt.time();
            const bool waitOffers =
                (answers || script || replays.Playing()) && rt.time() - overAt < kOfferSeconds && !replays.Finished();
            if (!waitOffers || OfferAnswers::Settled(rt)) {
                read();
                print();
            }
        }
        if (rt.quitRequested) break;  // the garage's quit question answered yes
        if (!run.journey) {
            if (printed) break;  // a single run ends with its game over
            continue;
        }
        // a journey ends once its steps are done and it rests in the garage (started) or
        // at a game over
        const bool scriptDone = !script || script->Finished();
        const bool resting = (current && printed) ||
                             (rt.activeScene().name() == scenes::kMenuSceneName && sceneFrames > 0);
        if (scriptDone && resting && !playToLimit) break;
    }
    read();
    print();
    rt.SetSceneLeaveCallback(nullptr);
    if (!replays.End() && code == 0) code = 2;
    if (run.journey && code == 0 && script && !script->Finished() && !rt.quitRequested) {
        std::fprintf(stderr, "parapap: --input: %s was never done: the journey stopped after %s\n",
                     script->Unfinished().c_str(), stopped.c_str());
        code = 1;
    }
    if (run.journey) {
        nlohmann::ordered_json end;
        end["scene"] = rt.activeScene().name();
        end["balance"] = SavedBalance(rt);
        if (!MemoryManager::SaveError().empty()) end["save_error"] = MemoryManager::SaveError();
        std::printf("%s\n", end.dump().c_str());
    }
    rt.Quit();
    if (!MemoryManager::SaveError().empty()) {
        // the coins shown are not all on disk: no success
        std::fprintf(stderr, "parapap: the save file could not be written: %s\n", MemoryManager::SaveError().c_str());
        if (code == 0) code = kSaveNotWritten;
    }
    MiscManager::KeepLogFile({});
    return code;
}

}  // namespace app
