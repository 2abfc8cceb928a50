#include "app/Options.h"
#include "host/Log.h"
#include "host/Runtime.h"
#include "scenes/StartScene.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

namespace {

int RunHeadless(const app::Options& o) {
    host::Runtime::Options ro;
    ro.dataDir = o.dataDir;
    ro.configDir = o.configDir;
    ro.seed = o.seed;
    ro.clock = o.clock;
    ro.headless = true;
    host::Runtime rt(ro);
    scenes::RegisterScenes(rt);
    rt.LoadScene(0);
    const long long frames = o.frames >= 0 ? o.frames : 600;
    const float dt = 1.0f / static_cast<float>(rt.targetFrameRate);
    for (long long i = 0; i < frames && !rt.quitRequested; ++i) rt.Step(dt);
    rt.Quit();
    std::printf("{\"frames\":%lld,\"seconds_played\":%.2f}\n", rt.frameCount(), rt.time());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    app::Options o;
    std::string clockText;
    CLI::App cli{"Parapap: drive the inter-city bus, play the horn for the kids."};
    cli.add_option("--data-dir", o.dataDir, "directory of the save file (default $XDG_DATA_HOME/parapap)");
    cli.add_option("--config-dir", o.configDir, "directory of prefs.json (default $XDG_CONFIG_HOME/parapap)");
    cli.add_option("--seed", o.seed, "seed of the random source (0: from the clock)");
    cli.add_option("--clock", clockText, "fixed local clock at start, e.g. 2026-03-02T09:30:00");
    cli.add_flag("--headless", o.headless, "no window and no sound; fixed frame time, as fast as possible");
    cli.add_flag("--demo", o.demo, "a demonstration run");
    cli.add_option("--frames", o.frames, "run this many frames, then quit")->check(CLI::NonNegativeNumber);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "parapap: %s (see --help)\n", e.what());
        return 2;
    }
    if (!clockText.empty()) {
        o.clock = app::ParseLocalClock(clockText);
        if (!o.clock) {
            std::fprintf(stderr, "parapap: --clock: '%s' is not a local date-time like 2026-03-02T09:30:00\n",
                         clockText.c_str());
            return 2;
        }
    }
    if (!o.headless) {
        std::fprintf(stderr, "parapap: no window build yet, running headless\n");
    }
    return RunHeadless(o);
}
