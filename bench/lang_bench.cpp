// Switching the language on the garage screen with every popup built and shown: every
// label of the screen takes its text in the other language and the screen is laid out
// again for drawing. BM_LanguageSwitch (target: 1 ms) is that re-lay, from the language
// event to the draw list; BM_LanguageSwitch/stored adds what the button does before it,
// the preference store's atomic file write, which is disk time rather than screen work.
// Until the game has its menu scene, the run scene's screens (head-up display, pause,
// settings, game over, lessons) stand in.
#include "common/ScratchRuntime.h"
#include "common/GameStatics.h"
#include "common/ScreenWalk.h"
#include "host/Log.h"
#include "host/Runtime.h"
#include "host/Ui.h"
#include "host/UiWidgets.h"
#include "scenes/RunScene.h"
#include "scenes/StartScene.h"
#include "services/LocalizationManager.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

void BM_LanguageSwitch(benchmark::State& state) {
    const bool stored = state.range(0) != 0;
    host::Log::SetEcho(false);
    testcommon::ResetGameStatics();
    testcommon::ScratchDir scratch("parapap-lang-bench");
    {
        host::Runtime rt(scratch.Options(5));
        rt.input.screenSize = {1280.0f, 720.0f};
        scenes::RegisterScenes(rt);
        const std::string scene = rt.HasScene("Menu") ? "Menu" : scenes::kRunSceneName;
        rt.LoadScene(scene);
        for (int i = 0; i < 3; ++i) rt.Step(1.0f / 60.0f);
        testcommon::ShowEveryScreen(rt);
        rt.Step(1.0f / 60.0f);

        std::vector<host::UiDrawItem> draw;
        int language = LocalizationManager::Localization();
        for (auto _ : state) {
            language = 1 - language;
            if (stored)
                LocalizationManager::SetLocalization(language);
            else
                LocalizationManager::onLocalizationChanged.Raise(language);
            rt.ui().CollectDrawList(draw);
            benchmark::DoNotOptimize(draw.data());
        }
        state.counters["labels"] = static_cast<double>(LocalizationManager::onLocalizationChanged.Count());
        state.SetLabel(scene);
    }
    testcommon::ResetGameStatics();
}
BENCHMARK(BM_LanguageSwitch)->Arg(0)->Arg(1)->ArgNames({"stored"})->Unit(benchmark::kMicrosecond);

}  // namespace
