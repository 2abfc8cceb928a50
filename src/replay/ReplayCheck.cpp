/*
 * Replays a recorded run in a headless runtime and reads the result off the game's own static
 * state. Prepare fills the stores under workDir, LoadScene sets off BeginRun through the
 * scene-build hook, and the loop then feeds input and steps until the recorded frames are used up.
 * SaveLoad is static as well, so it is reset before the runtime starts and again after it is gone.
 */
#include "replay/ReplayCheck.h"
#include "replay/ReplayIdentity.h"

#include "driving/RunState.h"
#include "driving/ScoreManager.h"
#include "driving/UIManager.h"
#include "replay/ReplayPlayer.h"
#include "services/save/SaveLoad.h"

namespace replay {

namespace {
constexpr const char* kRunScene = "Run";
}

CheckResult ReplayCheck::Play(const Replay& replay, const RegisterScenes& registerScenes,
                              const std::filesystem::path& workDir) {
    CheckResult out;
    if (const std::string why = Playable(replay); !why.empty()) {
        out.error = why;
        return out;
    }
    host::Runtime::Options ro;
    ro.dataDir = workDir / "data";
    ro.configDir = workDir / "config";
    ro.seed = replay.seed ? replay.seed : 1;
    ro.headless = true;
    std::error_code ec;
    std::filesystem::create_directories(ro.dataDir, ec);
    std::filesystem::create_directories(ro.configDir, ec);
    SaveLoad::Reset();
    {
        // The inner scope destroys the player and the runtime before the last SaveLoad::Reset.
        host::Runtime rt(ro);
        ReplayPlayer player(rt, replay);
        if (!player.Prepare(&out.error)) return out;
        rt.beforeSceneBuild = [&](const std::string& scene) {
            // Only the first build restores the clock and seed; building the scene again must not
            // rewind them.
            if (scene == kRunScene && !player.Begun()) player.BeginRun();
        };
        registerScenes(rt);
        rt.LoadScene(kRunScene);
        if (!player.Begun()) {
            out.error = "the game has no run scene";
            return out;
        }
        const float dt = 1.0f / static_cast<float>(UIManager::kFrameRate);
        bool over = false;
        while (!player.Finished()) {
            player.BeforeStep();
            rt.Step(dt);
            if (rt.activeScene().name() != kRunScene) break;  // the run was left
            // the score stands at the game over; what follows (the offers) does not change it
            if (!over && RunState::GameState == eGameState::STATE_OVER) {
                over = true;
                // Taken once, in the frame that first shows the game over; later steps leave these
                // numbers alone.
                out.totalScore = ScoreManager::TotalScore();
                out.coins = UIManager::TotalMoney();
            }
        }
        if (!over) {
            out.totalScore = ScoreManager::TotalScore();
            out.coins = UIManager::TotalMoney();
        }
        out.gameOver = over;
        out.frames = player.Frame();
        out.played = true;
        // The hook refers to player, so it is dropped before Quit.
        rt.beforeSceneBuild = nullptr;
        rt.Quit();
    }
    SaveLoad::Reset();
    return out;
}

}  // namespace replay
