#pragma once
// Whole headless runs of the run scene: every static the scene sets is reset around each
// test and before each run.
#include "WorldFixture.h"
#include "common/GameStatics.h"
#include "scenes/RunScene.h"
#include "scenes/TrafficBuilder.h"
#include "scenes/WorldBuilder.h"
#include "world/SkyboxController.h"
#include "world/TutorialManager.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace worldtest {

class RunFixture : public WorldFixture {
protected:
    void SetUp() override {
        testcommon::ResetGameStatics();
        WorldFixture::SetUp();
    }
    void TearDown() override {
        WorldFixture::TearDown();
        testcommon::ResetGameStatics();
    }

    // A fresh headless runtime with `seed` (its folders `tag`-config and `tag`-data), the
    // mode chosen with its tutorial already played, and the run scene loaded and stepped
    // one frame; `clock` fixes the local date and time, `sky` >= 0 fixes the sky.
    void StartRun(const std::string& tag, unsigned seed, eGameMode mode,
                  std::optional<std::chrono::system_clock::time_point> clock = std::nullopt, int sky = -1) {
        rt.reset();
        host::Runtime::Options o = scratch_->Options(seed, tag);
        o.headless = true;
        o.clock = clock;
        rt = std::make_unique<host::Runtime>(o);  // the statics as a new process has them
        SkyboxController::fixedID = sky;           // after it, as the game's --sky is set
        prefs().SetInt("Mode", static_cast<int>(mode));
        prefs().SetInt(TutorialKey(mode), 1);
        scenes::RegisterRunScene(*rt);
        rt->LoadScene(scenes::kRunSceneBuildIndex);
        rt->Step(1.0f / 60.0f);
    }
};

}  // namespace worldtest
