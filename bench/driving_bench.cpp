// One frame of the run scene with the bus at its top speed in the fuel mode: the input
// step, the bus's sounds, fuel and drift check, every vehicle's motion step, the camera,
// the road, traffic and the score, as a player's frame runs them. A run that ends (three
// crashes or an empty tank) is replaced, off the clock, by a fresh one at top speed. The
// scratch save and settings live in memory where the system offers it (/dev/shm), so the
// game-over save of a run costs its work, not the wait for a disk flush.
#include "common/ScratchRuntime.h"
#include "common/GameStatics.h"
#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/UIManager.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "driving/RunControls.h"
#include "scenes/RunScene.h"
#include "scenes/WorldBuilder.h"
#include "services/save/SaveLoad.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr float kFrameTime = 1.0f / static_cast<float>(UIManager::kFrameRate);
constexpr int kMostFramesToTopSpeed = 60 * 60;

class TopSpeedRun {
public:
    TopSpeedRun() : scratch_("parapap-driving-bench", testcommon::MemoryRoot()) {
        testcommon::ResetGameStatics();
        rt_ = std::make_unique<host::Runtime>(scratch_.Options(11));
        rt_->prefs().SetInt("Mode", 0);  // fuel
        for (const char* key : {"FinishTut", "FinishTimerTut", "FinishTwoTut"}) rt_->prefs().SetInt(key, 1);
        scenes::RegisterRunScene(*rt_);
        rt_->LoadScene(scenes::kRunSceneBuildIndex);
        rt_->Step(kFrameTime);
        if (RunControls* controls = RunControls::Find()) controls->Hold("gas");
        for (int i = 0; i < kMostFramesToTopSpeed && !AtTopSpeed(); ++i) rt_->Step(kFrameTime);
    }
    ~TopSpeedRun() { rt_.reset(); }

    void Frame() { rt_->Step(kFrameTime); }
    static bool Over() { return UIManager::GameState == eGameState::STATE_OVER; }
    static bool AtTopSpeed() {
        const CarControl* car = PlayerController::Car();
        return car && car->speed >= static_cast<float>(car->maxSpeed);
    }

private:
    testcommon::ScratchDir scratch_;
    std::unique_ptr<host::Runtime> rt_;
};

void BM_DrivingFrame(benchmark::State& state) {
    auto run = std::make_unique<TopSpeedRun>();
    if (!TopSpeedRun::AtTopSpeed()) {
        state.SkipWithError("the bus of the run scene never reached its top speed");
        return;
    }
    long long topSpeedFrames = 0;
    long long runsEnded = 0;
    for (auto _ : state) {
        run->Frame();
        if (TopSpeedRun::AtTopSpeed()) ++topSpeedFrames;
        if (TopSpeedRun::Over()) {
            ++runsEnded;
            state.PauseTiming();
            run.reset();
            run = std::make_unique<TopSpeedRun>();
            state.ResumeTiming();
        }
    }
    // share of the measured frames driven at the top speed (traffic contacts slow the bus)
    state.counters["at_top_speed"] =
        state.iterations() ? static_cast<double>(topSpeedFrames) / static_cast<double>(state.iterations()) : 0.0;
    state.counters["runs_ended"] = static_cast<double>(runsEnded);
}
BENCHMARK(BM_DrivingFrame)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
