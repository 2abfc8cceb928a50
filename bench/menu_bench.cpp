// The garage at rest: the bus turning on its stand, the gift's countdown ticking, every
// widget of the screen in place; and a headless start from the splash to a garage that
// takes taps. The scratch save and settings live in memory where the system offers it.
#include "common/ScratchRuntime.h"
#include "common/GameStatics.h"
#include "host/Log.h"
#include "host/Runtime.h"
#include "progress/FreeGift.h"
#include "progress/UIMenuManager.h"
#include "scenes/MenuScene.h"
#include "scenes/RunScene.h"
#include "scenes/SceneIds.h"
#include "scenes/SplashScene.h"
#include "scenes/StartScene.h"
#include "services/save/SaveLoad.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

class Scratch : public testcommon::ScratchDir {
public:
    explicit Scratch(const std::string& tag) : ScratchDir("parapap-menu-bench-" + tag, testcommon::MemoryRoot()) {}
    std::unique_ptr<host::Runtime> Runtime() const {
        testcommon::ResetGameStatics();
        auto rt = std::make_unique<host::Runtime>(Options(3));
        scenes::RegisterScenes(*rt);
        return rt;
    }
};

void BM_MenuFrame(benchmark::State& state) {
    Scratch scratch("frame");
    auto rt = scratch.Runtime();
    rt->LoadScene(scenes::kMenuSceneName);
    rt->Step(kFrameTime);
    // the gift redeemed, so its countdown runs every second
    FreeGift* gift = host::FindObjectOfType<FreeGift>();
    if (!gift || !UIMenuManager::Instance) {
        state.SkipWithError("the garage did not build");
        return;
    }
    gift->RedeemGift();
    for (int i = 0; i < 120; ++i) rt->Step(kFrameTime);
    for (auto _ : state) rt->Step(kFrameTime);
    state.counters["countdown_running"] = gift->countDown && gift->countDown->text.find(':') != std::string::npos;
    rt.reset();
    testcommon::ResetGameStatics();
}
BENCHMARK(BM_MenuFrame)->Repetitions(5)->ReportAggregatesOnly(true);

// Wall time of a headless start: the splash built, skipped by the player's first tap, the
// garage built and its first frame run.
void BM_SplashToMenu(benchmark::State& state) {
    Scratch scratch("start");
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove_all(scratch.dir, ec);
        auto rt = scratch.Runtime();
        state.ResumeTiming();
        rt->LoadScene(scenes::kSplashSceneName);
        rt->Step(kFrameTime);
        rt->input.PressKey("Space");
        while (rt->activeScene().name() != scenes::kMenuSceneName) rt->Step(kFrameTime);
        rt->Step(kFrameTime);
        benchmark::DoNotOptimize(UIMenuManager::Instance.get());
        state.PauseTiming();
        rt.reset();
        state.ResumeTiming();
    }
    testcommon::ResetGameStatics();
}
BENCHMARK(BM_SplashToMenu)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
