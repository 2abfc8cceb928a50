// BM_VerifyReplay: what the service spends proving one score: a 90-s RUSH run of the
// autopilot, recorded by the game, played again from its replay to the game over and its
// offers, without a window (the target: at most 50 ms on one core). The replay's size is
// reported as a counter (the target: at most 8 KB).
#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "common/ScratchRuntime.h"
#include "host/Log.h"
#include "replay/Replay.h"
#include "replay/ReplayCheck.h"
#include "scenes/StartScene.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

void BM_VerifyReplay(benchmark::State& state) {
    testcommon::ScratchDir scratch{"parapap-replay-bench"};
    const std::filesystem::path file = scratch.dir / "rush.ppr";
    {
        app::Options common;
        common.dataDir = scratch.dir / "data";
        common.configDir = scratch.dir / "config";
        common.seed = 1;  // a run the rush clock ends: 90 s
        app::RunOptions run;
        run.mode = 1;
        run.autopilot = true;
        run.skipTutorials = true;
        run.recordPath = file.string();
        // the run's summary line stays out of the benchmark's output
        std::fflush(stdout);
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        app::RunHeadlessGame(common, run);
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        close(null);
    }
    std::string error;
    const auto replay = replay::Replay::Load(file.string(), &error);
    if (!replay) {
        state.SkipWithError(error.c_str());
        return;
    }
    // the service plays in a memory-backed folder when there is one
    testcommon::ScratchDir work0{"parapap-replay-check", std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path()};
    int n = 0;
    for (auto _ : state) {
        const auto work = work0.dir / ("check-" + std::to_string(n++));
        const replay::CheckResult r = replay::ReplayCheck::Play(*replay, scenes::RegisterScenes, work);
        if (!r.played || r.totalScore != replay->totalScore) {
            state.SkipWithError("the replay did not reproduce its score");
            return;
        }
        benchmark::DoNotOptimize(r.totalScore);
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
    }
    state.counters["replay_bytes"] = static_cast<double>(replay->Encode().size());
    state.counters["frames"] = static_cast<double>(replay->frames);
}
BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
