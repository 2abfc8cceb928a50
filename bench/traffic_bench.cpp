// Traffic at its busiest.
// BM_TrafficFrame: one frame of a RUSH run at top speed with every lane filled ahead of the
// bus (kept at 32 or more live vehicles) and the kid groups the run has placed by then.
// BM_RushRunWithTraffic: a whole 90-s RUSH run, start to game over by the clock, with the
// gas held and the bus's health kept up so that the traffic never ends the run early.
#include "common/ScratchRuntime.h"
#include "common/GameStatics.h"
#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/UIManager.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "progress/RunStatistics.h"
#include "driving/RunControls.h"
#include "scenes/RunScene.h"
#include "scenes/TrafficBuilder.h"
#include "scenes/WorldBuilder.h"
#include "services/save/SaveLoad.h"
#include "world/AIController.h"
#include "world/AIManager.h"
#include "world/KidGroup.h"
#include "world/ObjectPoolExtensions.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kPeak = 32;  // live vehicles kept on the road

struct RushRun {
    testcommon::ScratchDir scratch{"parapap-traffic-bench"};
    std::unique_ptr<host::Runtime> rt;

    explicit RushRun(bool toTopSpeed) {
        testcommon::ResetGameStatics();
        rt = std::make_unique<host::Runtime>(scratch.Options(11));
        rt->prefs().SetInt("Mode", 1);
        for (const char* key : {"FinishTut", "FinishTimerTut", "FinishTwoTut"}) rt->prefs().SetInt(key, 1);
        {
            host::BuildScope build;
            scenes::BuildRunScene(*rt);
        }
        rt->Step(kFrame);
        if (RunControls* c = RunControls::Find()) c->Hold("gas");
        CarControl* car = PlayerController::Car();
        for (int i = 0; toTopSpeed && i < 6000 && car && car->speed < static_cast<float>(car->maxSpeed); ++i) Frame();
    }
    ~RushRun() { rt.reset(); }
    static bool Over() { return UIManager::GameState == eGameState::STATE_OVER; }
    // One frame with the bus kept alive.
    void Frame() {
        if (PlayerController* bus = PlayerController::_Instance.get()) bus->health = bus->maxHealth;
        rt->Step(kFrame);
    }
    // Rows of four vehicles, one per lane, ahead of the bus until `kPeak` are live.
    static void Fill() {
        AIManager* m = AIManager::Instance.get();
        CarControl* bus = PlayerController::Car();
        if (!m || !bus || m->traffic.empty()) return;
        const float z0 = bus->transform().position().z;
        for (int row = 0; m->totalAI < kPeak && row < 12; ++row) {
            for (size_t lane = 0; lane < m->xSpawnPosition.size(); ++lane) {
                const size_t id = (static_cast<size_t>(row) * 4 + lane) % m->traffic.size();
                const glm::vec3 at(m->xSpawnPosition[lane], 0.0f, z0 + 60.0f + 24.0f * static_cast<float>(row));
                m->ShowTotalAI(1);
                ObjectPoolExtensions::Spawn(m->traffic[id].get(), at);
            }
        }
    }
};

void BM_TrafficFrame(benchmark::State& state) {
    auto run = std::make_unique<RushRun>(true);
    if (!AIManager::Instance || !PlayerController::Car()) {
        state.SkipWithError("the run scene has no traffic or no bus");
        return;
    }
    RushRun::Fill();
    run->Frame();
    int live = 0, kids = 0;
    for (auto _ : state) {
        if (AIManager::Instance->totalAI < kPeak || RushRun::Over()) {
            state.PauseTiming();
            if (RushRun::Over()) {  // the rush clock ran out: a fresh run, off the clock
                run.reset();
                run = std::make_unique<RushRun>(true);
            }
            RushRun::Fill();
            run->Frame();
            state.ResumeTiming();
        }
        run->Frame();
        live = AIManager::Instance->totalAI;
    }
    std::vector<KidGroup*> groups;
    host::FindObjectsOfType(groups);
    kids = static_cast<int>(groups.size());
    state.counters["live"] = live;
    state.counters["kid_groups"] = kids;
    state.counters["touching"] = static_cast<double>(run->rt->physics().touchingPairCount());
    state.counters["colliders"] = static_cast<double>(run->rt->physics().colliderCount());
}
BENCHMARK(BM_TrafficFrame)->Iterations(20000)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RushRunWithTraffic(benchmark::State& state) {
    int frames = 0, spawned = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<RushRun>(false);
        state.ResumeTiming();
        frames = 0;
        while (!RushRun::Over() && frames < 120 * 60) {
            run->Frame();
            ++frames;
        }
        state.PauseTiming();
        spawned = RunStatistics::Instance ? RunStatistics::Instance->trafficSpawned : 0;
        run.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["spawned"] = spawned;
}
BENCHMARK(BM_RushRunWithTraffic)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
