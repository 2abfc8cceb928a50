// One frame of a run at top speed with the endless road laying and removing pieces:
// BM_RunFrame/1 a RUSH run (the target), BM_RunFrame/0 a FUEL run with its barrel chain.
#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/UIManager.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "scenes/RunScene.h"
#include "scenes/WorldBuilder.h"
#include "services/save/SaveLoad.h"
#include "world/RoadManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Run {
    std::filesystem::path dir;
    std::unique_ptr<host::Runtime> rt;

    explicit Run(int mode) {
        host::Log::SetEcho(false);
        scenes::ResetDrivingStatics();
        scenes::ResetWorldStatics();
        SaveLoad::Reset();
        dir = std::filesystem::temp_directory_path() / ("parapap-run-bench-" + std::to_string(::getpid()));
        host::Runtime::Options o;
        o.configDir = dir / "config";
        o.dataDir = dir / "data";
        o.seed = 7;
        rt = std::make_unique<host::Runtime>(o);
        rt->prefs().SetInt("Mode", mode);
        for (const char* key : {"FinishTut", "FinishTimerTut", "FinishTwoTut"}) rt->prefs().SetInt(key, 1);
        {
            host::BuildScope build;
            scenes::BuildRunScene(*rt);
            // until the run scene lays the endless road itself
            if (!rt->Find("RoadManager")) scenes::BuildWorld(*rt, rt->Find("Bus"));
        }
        rt->Step(kFrame);
        if (scenes::RunControls::Instance) scenes::RunControls::Instance->Hold("gas");
        CarControl* car = PlayerController::Car();
        for (int i = 0; i < 6000 && car && car->speed < static_cast<float>(car->maxSpeed); ++i) rt->Step(kFrame);
    }
    ~Run() {
        rt.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    bool Over() const { return UIManager::GameState == eGameState::STATE_OVER; }
};

void BM_RunFrame(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    auto run = std::make_unique<Run>(mode);
    if (!PlayerController::Car() || !RoadManager::instance()) {
        state.SkipWithError("the run scene has no bus or no road");
        return;
    }
    for (auto _ : state) {
        run->rt->Step(kFrame);
        if (run->Over()) {  // the rush clock ran out: a fresh run, off the clock
            state.PauseTiming();
            run.reset();
            run = std::make_unique<Run>(mode);
            state.ResumeTiming();
        }
    }
    CarControl* car = PlayerController::Car();
    state.counters["speed"] = car ? car->speed : 0.0f;
    state.counters["z"] = car ? car->transform().position().z : 0.0f;
}
BENCHMARK(BM_RunFrame)->Arg(1)->Arg(0)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
