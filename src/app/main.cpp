#include "app/DesktopRun.h"
#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "app/SaveTool.h"
#include "host/Files.h"
#include "host/Log.h"
#include "host/Runtime.h"
#include "scenes/StartScene.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

namespace {

// `parapap save ...` takes the words after "save"; --data-dir may come before or after.
int RunSaveCommand(int argc, char** argv) {
    std::vector<std::string> args;
    std::filesystem::path dataDir;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data-dir") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "parapap save: --data-dir needs a directory\n");
                return 2;
            }
            dataDir = argv[++i];
        } else if (a.rfind("--data-dir=", 0) == 0) {
            dataDir = a.substr(11);
        } else {
            args.push_back(a);
        }
    }
    if (dataDir.empty()) dataDir = host::DataDir::DefaultDir();
    return RunSaveTool(args, dataDir);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "save") return RunSaveCommand(argc, argv);
    app::Options o;
    app::RunOptions run;
    app::DesktopRunOptions desktop;
    std::string clockText, modeText;
    int stage = -1;
    CLI::App cli{"Parapap: drive the inter-city bus, play the horn for the kids.\n"
                 "  parapap save decode|encode|check|show ...   the save tool (parapap save help)"};
    cli.add_option("--data-dir", o.dataDir, "directory of the save file (default $XDG_DATA_HOME/parapap)");
    cli.add_option("--config-dir", o.configDir, "directory of prefs.json (default $XDG_CONFIG_HOME/parapap)");
    cli.add_option("--seed", o.seed, "seed of the random source (0: from the clock; headless: 1)");
    cli.add_option("--clock", clockText, "fixed local clock at start, e.g. 2026-03-02T09:30:00");
    cli.add_flag("--headless", o.headless, "no window and no sound; fixed frame time, as fast as possible");
    cli.add_flag("--demo", o.demo, "a demonstration run: the autopilot drives");
    cli.add_option("--frames", o.frames, "run this many frames, then quit")->check(CLI::NonNegativeNumber);
    cli.add_option("--mode", modeText, "fuel, rush or two-way (default: the stored choice)")
        ->check(CLI::IsMember({"fuel", "rush", "two-way"}));
    cli.add_option("--stage", stage, "road stage 0-3 (default: the stored choice)")->check(CLI::Range(0, 3));
    cli.add_option("--sky", run.sky, "sky of the run 0-3 (3: rainy night; default: drawn at random)")
        ->check(CLI::Range(0, 3));
    cli.add_flag("--debug-overlay", run.debugOverlay, "show the frame rate and the debug log (F3 toggles them)");
    cli.add_flag("--autopilot", run.autopilot, "the autopilot drives the bus");
    cli.add_flag("--skip-tutorials", run.skipTutorials, "mark the three tutorials as done");
    cli.add_option("--input", run.inputPath, "script of timed actions on the on-screen controls");
    cli.add_option("--trace", run.tracePath, "write one JSON object per frame to this file");
    cli.add_option("--max-seconds", run.maxSeconds, "stop after this much game time")->check(CLI::PositiveNumber);
    cli.add_option("--screenshot", desktop.screenshotPath,
                   "draw --frames frames (default 1) without showing a window, write the last to this PNG");
    cli.add_option("--bench-frames", desktop.benchFrames, "draw this many frames as fast as possible and print "
                                                          "frame-time statistics (median, p99, fps)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--width", desktop.width, "window width (default 1280)")->check(CLI::Range(16, 16384));
    cli.add_option("--height", desktop.height, "window height (default 720)")->check(CLI::Range(16, 16384));
    cli.add_flag("--fullscreen", desktop.fullscreen, "start in fullscreen (F11 or Alt+Enter toggles)");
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
    if (!modeText.empty()) run.mode = app::ParseMode(modeText);
    if (stage >= 0) run.stage = stage;
    run.maxFrames = o.frames;
    if (o.demo) run.autopilot = true;
    if (o.headless) {
        if (!desktop.screenshotPath.empty() || desktop.benchFrames > 0) {
            std::fprintf(stderr, "parapap: --screenshot and --bench-frames draw frames; leave out --headless\n");
            return 2;
        }
        return app::RunHeadlessGame(o, run);
    }
    if (!run.tracePath.empty() && desktop.screenshotPath.empty()) {
        std::fprintf(stderr, "parapap: --trace is for --headless and --screenshot runs\n");
        return 2;
    }
    return app::RunDesktopGame(o, run, desktop);
}
