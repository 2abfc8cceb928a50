/*
 * Ties recording, playback, the ghost and proven scores to the life of the runtime. Install sets a
 * hook that runs as a scene is about to be built; for a run scene it starts the player or the
 * recorder, and BeforeStep and AfterFrame carry the run on from frame to frame. A recording closes
 * in FinishRun, reached from the next scene build, from a settled game over or from End, and its
 * replay goes to the --record file, the shelf and the service. Player and recorder exclude each
 * other, so the methods branch on which pointer is set. Service answers come late and touch
 * members only while alive_ exists.
 */
#include "app/ReplayHooks.h"

#include <chrono>
#include <thread>

#include "app/OfferAnswers.h"
#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/RunRules.h"
#include "driving/RunState.h"
#include "driving/ScoreManager.h"
#include "driving/UIManager.h"
#include "host/Files.h"
#include "host/Http.h"
#include "host/Log.h"
#include "host/MainThreadQueue.h"
#include "host/PrefStore.h"
#include "host/Render.h"
#include "replay/GhostBus.h"
#include "replay/ReplayIdentity.h"
#include "replay/ReplayShelf.h"
#include "scenes/PlayerBusBuilder.h"
#include "scenes/RunScene.h"
#include "services/GameServices.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <thread>

namespace app {

namespace {
std::filesystem::path g_replayDir;

// The board each mode's total score is ranked on.
const char* BoardOfMode(int mode) {
    return mode == 1 ? GPGSIds::leaderboard_rush_hour_2
           : mode == 2 ? GPGSIds::leaderboard_two_way_2
                       : GPGSIds::leaderboard_one_way_2;
}

// Base64 with '=' padding, three bytes to four characters. One leftover byte gives two characters
// and "==", two give three and "=": the single byte 0x4D becomes "TQ==". No bytes give an empty
// string.
std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounded up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = (uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
        out += abc[(n >> 18) & 63];
        out += abc[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[n & 63] : '=';
    }
    return out;
}
void RemoveReplayDir() {
    std::error_code ec;
    // The error-code overload reports a failed removal without throwing; an exception leaving an
    // exit handler would end the process through std::terminate.
    if (!g_replayDir.empty()) std::filesystem::remove_all(g_replayDir, ec);
}
}  // namespace

bool MakeReplayDirs(Options& common, std::string* error) {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "parapap-replay-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so from here on `pattern` names the
    // folder it made.
    if (ec || !mkdtemp(pattern.data())) {
        if (error) *error = "cannot make a temporary folder to play in";
        return false;
    }
    g_replayDir = pattern;
    // Exit handlers and static destructors run in reverse order, and g_replayDir was constructed
    // before this call, so the path still exists when the handler reads it.
    std::atexit(RemoveReplayDir);
    common.dataDir = g_replayDir / "data";
    common.configDir = g_replayDir / "config";
    std::filesystem::create_directories(common.dataDir, ec);
    std::filesystem::create_directories(common.configDir, ec);
    return !ec;
}

int ReplayHooks::Load(const std::string& path, std::optional<replay::Replay>& out) {
    std::string error;
    out = replay::Replay::Load(path, &error);
    if (!out) {
        std::fprintf(stderr, "parapap: --replay: %s\n", error.c_str());
        return 1;
    }
    // A replay that loads but cannot be played is dropped again, so `out` holds a value exactly
    // when the result is 0.
    if (const std::string why = replay::Playable(*out); !why.empty()) {
        std::fprintf(stderr, "parapap: --replay: cannot play '%s': %s\n", path.c_str(), why.c_str());
        out.reset();
        return 1;
    }
    return 0;
}

// A watched replay wins: with one, no recorder is made, whatever recordPath_ and keep_ say.
// Without a replay, a file to write or a shelf to fill, both pointers stay null.
ReplayHooks::ReplayHooks(host::Runtime& rt, const RunOptions& run, std::optional<replay::Replay> watched, bool keep)
    : rt_(rt), recordPath_(run.recordPath), keep_(keep) {
    if (watched) player_ = std::make_unique<replay::ReplayPlayer>(rt, std::move(*watched));
    else if (keep_ || !recordPath_.empty()) recorder_ = std::make_unique<replay::ReplayRecorder>(rt);
}

ReplayHooks::~ReplayHooks() {
    // The hook captures `this`, so the runtime must not keep it beyond this object, even when End
    // was not reached.
    rt_.beforeSceneBuild = nullptr;
}

bool ReplayHooks::Prepare() {
    if (!player_) return true;
    std::string error;
    if (player_->Prepare(&error)) return true;
    std::fprintf(stderr, "parapap: --replay: %s\n", error.c_str());
    return false;
}

// A run scene built before this call starts neither a recording nor a playback.
void ReplayHooks::Install(uint64_t seed, bool selfClosingAdverts) {
    seed_ = seed;
    selfClosing_ = selfClosingAdverts;
    rt_.beforeSceneBuild = [this](const std::string& scene) { BeforeScene(scene); };
}

// The old recording is closed first because the steps below clear track_, replace serviceRun_ and
// start the same recorder again.
void ReplayHooks::BeforeScene(const std::string& scene) {
    if (recorder_ && recorder_->Recording()) FinishRun();  // the run scene was left or reloaded
    if (scene != scenes::kRunSceneName) return;
    if (player_) {
        // Begun() keeps a second build of the run scene from starting the playback over.
        if (!player_->Begun()) player_->BeginRun();
        return;
    }
    // Not reached while a replay is played back, so a watched run has no ghost beside it.
    ghostDue_ = ghost_ || (keep_ && rt_.prefs().GetInt(kGhostKey, 1) != 0);
    // With --record alone the first run is taken and later ones go unrecorded; with keep_ each
    // build of the run scene starts a recording.
    if (!recorder_ || (recordedOne_ && !keep_)) return;
    track_.frames.clear();
    uint64_t seed = seed_;
    // The installed seed serves the first recording. Later ones, or a seed of 0, draw their own
    // from 1 up, since 0 stands for "none given" here.
    if (!seed || recordedOne_) seed = static_cast<uint64_t>(rt_.RandomRange(1, INT_MAX));
    // a run the service handed out for this mode: played on its seed, its score proven
    serviceRun_.reset();
    if (keep_) {
        serviceBoard_ = BoardOfMode(static_cast<int>(ChosenMode()));
        // A handed-out run is used once: its seed replaces the one chosen above, and taking it out
        // of readyRuns_ lets AskForRuns ask for that board again.
        if (auto it = readyRuns_.find(serviceBoard_); it != readyRuns_.end()) {
            serviceRun_ = it->second;
            seed = it->second.seed;
            readyRuns_.erase(it);
        }
    }
    recorder_->BeginRun(seed, selfClosing_);
}

void ReplayHooks::BeforeStep() {
    if (player_) player_->BeforeStep();
}

void ReplayHooks::AskForRuns() {
    host::PlayGamesClient& games = rt_.playGames();
    if (!games.Available() || !games.IsAuthenticated()) return;
    for (int mode = 0; mode < 3; ++mode) {
        const std::string board = BoardOfMode(mode);
        // A board sits in askingFor_ until its answer comes and in readyRuns_ until it is played,
        // so calling this from frame after frame still leaves one request or one run per board.
        if (readyRuns_.count(board) || askingFor_.count(board)) continue;
        askingFor_.insert(board);
        games.StartRun(board, [this, alive = std::weak_ptr<bool>(alive_), board](std::optional<host::ServiceRun> run) {
            // Tested before a member is touched: the answer may come after this object is gone,
            // when the captured `this` points nowhere.
            if (!alive.lock()) return;
            askingFor_.erase(board);
            if (run) readyRuns_[board] = *run;
        });
    }
}

void ReplayHooks::SubmitProven(const replay::Replay& r) {
    if (!serviceRun_ || !r.gameOver) return;
    const std::string board = serviceBoard_;
    // Raised before the request goes out and lowered by its answer, proven or refused; AwaitProofs
    // waits for it to reach 0.
    ++proofsPending_;
    rt_.playGames().ReportProvenScore(r.totalScore, board, serviceRun_->id, Base64(r.Encode()),
                                      [this, alive = std::weak_ptr<bool>(alive_), board](bool ok, const std::string& why) {
                                          if (alive.lock()) --proofsPending_;
                                          if (ok) host::Log::Info("The service proved the score on " + board + ".");
                                          else host::Log::Warning("The service refused the run: " + why);
                                      });
    // Cleared once its id has been handed over, so one service run is reported for one score at
    // most.
    serviceRun_.reset();
}

void ReplayHooks::AwaitProofs() {
    // a run kept as the game closes (its offers never answered) still reaches the service:
    // the game waits a little for the answer instead of dropping the request
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kProofWaitSeconds);
    // The frame loop no longer turns at this point, so the network and the main-thread queue are
    // pumped here to let the answers in.
    while (proofsPending_ > 0 && std::chrono::steady_clock::now() < until) {
        rt_.http().Poll();
        rt_.mainThread().Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (proofsPending_ > 0) host::Log::Warning("The game closed before the service answered a proven score.");
}

void ReplayHooks::AfterFrame() {
    if (ghostDue_) AddGhost();
    // asked only where the player's runs are kept: a window game
    if (keep_ && !rt_.activeScene().name().empty() && askingFor_.size() + readyRuns_.size() < 3) AskForRuns();
    // The ghost above does not depend on a recording; what follows does.
    if (!recorder_ || !recorder_->Recording()) return;
    // The track stops growing at kMaxFrames while the recording itself goes on.
    if (keep_ && track_.frames.size() < replay::GhostTrack::kMaxFrames)
        if (CarControl* car = PlayerController::Car()) {
            const host::Transform& body = car->chassis ? car->chassis->transform() : car->transform();
            track_.frames.push_back({body.position(), body.rotation()});
        }
    // Waiting for the offers means FinishRun reads the score and money as they stand after the
    // answers.
    if (RunState::GameState == eGameState::STATE_OVER && OfferAnswers::Settled(rt_)) FinishRun();
}

void ReplayHooks::FinishRun() {
    // Game time from the frame count, not the wall clock: were kFrameRate 60, 1800 frames would be
    // 30 seconds however fast they were drawn.
    const float seconds = static_cast<float>(recorder_->Frames()) / static_cast<float>(UIManager::kFrameRate);
    const replay::Replay r = recorder_->EndRun(ScoreManager::TotalScore(), UIManager::TotalMoney(), seconds,
                                               RunState::GameState == eGameState::STATE_OVER);
    std::string error;
    if (!recordPath_.empty() && !recordedOne_) {
        if (!r.Save(recordPath_, &error)) {
            std::fprintf(stderr, "parapap: --record: %s\n", error.c_str());
            recordFailed_ = true;
        }
    }
    // Set even when the save failed or no file was asked for: later runs leave the --record file
    // alone and draw their own seeds.
    recordedOne_ = true;
    if (!keep_) return;
    SubmitProven(r);
    replay::ReplayShelf shelf(rt_.data().path());
    bool best = false;
    // The track is written only for a new best, so a weaker run does not overwrite the path the
    // ghost drives. Trouble here is a warning and the game goes on.
    if (!shelf.Keep(r, &error, &best)) host::Log::Warning(error);
    else if (best && !track_.frames.empty() && !track_.Save(shelf.TrackPath(r.mode, r.stage), &error))
        host::Log::Warning(error);
}

void ReplayHooks::AddGhost() {
    // Cleared before the early returns, so a run without a best replay or a readable track is not
    // tried again on each frame.
    ghostDue_ = false;
    if (rt_.activeScene().name() != scenes::kRunSceneName) return;
    const replay::ReplayShelf shelf(rt_.data().path());
    const int mode = static_cast<int>(ChosenMode()), stage = rt_.prefs().GetInt("StageID", 0);
    const auto best = shelf.Best(mode, stage);
    if (!best) return;
    std::string error;
    auto track = replay::GhostTrack::Load(shelf.TrackPath(mode, stage), &error);
    if (!track) return;
    host::GameObject* root = rt_.CreateObject("Ghost");
    host::GameObject* look = rt_.CreateObject("GhostBody", root);
    const scenes::BusModel model = scenes::AddBusModel(rt_, look, best->body, glm::vec4(0.75f, 0.9f, 1.0f, 1.0f));
    // see-through and unlit by its own lamps
    if (model.body) {
        host::Material& m = model.body->material();
        m.blend = host::BlendMode::Alpha;
        m.color = glm::vec4(0.7f, 0.88f, 1.0f, 0.38f);
        m.paint = glm::vec4(0.7f, 0.88f, 1.0f, 0.38f);
    }
    for (host::GameObject* lamp : {model.brakeLamps, model.signal[0], model.signal[1], model.headLights})
        if (lamp) lamp->SetActive(false);
    auto* ghost = root->AddComponent<GhostBus>();
    ghost->track = std::move(*track);
    ghost->startFrame = rt_.frameCount();
    ghost->body = look;
    // Only the look is switched off; the GhostBus component sits on the root above it and reaches
    // it through `body`.
    look->SetActive(false);
}

// The open recording is closed first because that may send one more score, which AwaitProofs then
// waits for. Shelf and service trouble does not change the result; only a failed --record does.
bool ReplayHooks::End() {
    if (recorder_ && recorder_->Recording()) FinishRun();
    AwaitProofs();
    rt_.beforeSceneBuild = nullptr;
    return !recordFailed_;
}

}  // namespace app
