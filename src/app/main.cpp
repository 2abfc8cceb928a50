/*
 * Turns the command line into a run of the save tool or of the game and returns the exit code. The
 * word "save" is looked for by hand before CLI11 sees the arguments, because the tool has a
 * grammar of its own. For the game, options are first parsed, then converted, then checked against
 * one another; only after that come the steps that touch the disk: a replay's own folders, the
 * data file check and the lock on the data directory. Bad arguments give 2, unusable input or data
 * gives 1, and a refused lock passes on the code of ClaimDataDir.
 */
#include "app/DesktopLoader.h"
#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "app/ReplayHooks.h"
#include "app/RunSetup.h"
#include "app/SaveTool.h"
#include "driving/RunRules.h"
#include "host/Files.h"
#include "host/Log.h"
#include "host/Runtime.h"
#include "scenes/DataFileCheck.h"
#include "scenes/StartScene.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace {

// The options the save tool shares with the game; they may stand before or after "save".
bool IsDirOption(const std::string& a) { return a == "--data-dir" || a == "--config-dir"; }
// With a start position of 0, rfind can match only at the beginning of the word, which makes this
// a prefix test.
bool IsDirOptionWithValue(const std::string& a) {
    return a.rfind("--data-dir=", 0) == 0 || a.rfind("--config-dir=", 0) == 0;
}

// An empty directory name would quietly stand for the default directory.
std::string NamedDirectory(std::string& text) {
    // Written as a CLI11 validator, where an empty result accepts the value and other text is the
    // reason for refusing it. The checks made by hand call it with an empty string to get the same
    // wording.
    return text.empty() ? "an empty directory name (leave the option out for the default directory)" : "";
}

// The index of "save" when it is the sub-command: the first word that is neither one of
// those options nor its value. 0 when the command line is the game's.
int SaveCommandIndex(int argc, char** argv) {
    // "--data-dir /tmp/x save show" gives 3, while "--headless save" gives 0 because its first
    // word belongs to the game. 0 is free to mean "none", since argv[0] is not looked at.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (IsDirOption(a)) {
            // Steps over the option's value, so a directory that is itself called "save" is not
            // taken for the command.
            ++i;
            continue;
        }
        if (IsDirOptionWithValue(a)) continue;
        return a == "save" ? i : 0;
    }
    return 0;
}

// `parapap save ...` takes the words after "save"; --data-dir and --config-dir may come
// before or after (the tool reads only the data directory).
int RunSaveCommand(int argc, char** argv, int saveIndex) {
    std::vector<std::string> args;
    std::filesystem::path dataDir;
    for (int i = 1; i < argc; ++i) {
        // Skipped by position, not by text: a second "save" further on still reaches the tool as
        // one of its words.
        if (i == saveIndex) continue;
        const std::string a = argv[i];
        std::string option = a, value;
        if (IsDirOption(a)) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "parapap save: %s needs a directory\n", a.c_str());
                return 2;
            }
            // The next word is taken as the value whatever it looks like, just as SaveCommandIndex
            // steps over it; the two must agree on which words are values.
            value = argv[++i];
        } else if (IsDirOptionWithValue(a)) {
            // Cut at the first '=', so a directory name may contain more of them: "--data-dir=a=b"
            // names "a=b".
            option = a.substr(0, a.find('='));
            value = a.substr(a.find('=') + 1);
        } else {
            args.push_back(a);
            continue;
        }
        if (value.empty()) {
            std::fprintf(stderr, "parapap save: %s: %s\n", option.c_str(), NamedDirectory(value).c_str());
            return 2;
        }
        // --config-dir gets the same checks but its value goes no further. When --data-dir is
        // given twice, the last one counts.
        if (option == "--data-dir") dataDir = value;
    }
    if (dataDir.empty()) dataDir = host::DataDir::DefaultDir();
    return RunSaveTool(args, dataDir);
}

// CLI11's number checks let NaN and infinity through.
std::string Seconds(const std::string& text, bool zeroAllowed) {
    // strtod stops at the first character it cannot use, and the comparison of `end` with the end
    // of the text turns that into a refusal: "5s" fails at the 's'. "inf" is read in full and then
    // refused by isfinite, and "0" passes only where zeroAllowed is set.
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0.0 || (v == 0.0 && !zeroAllowed))
        return "'" + text + "' is not a " + (zeroAllowed ? "finite number of seconds, 0 or more" :
                                                           "positive finite number of seconds");
    return "";
}
// The two forms that CLI::Validator can call with the text alone; each fixes whether 0 is
// accepted.
std::string PositiveSeconds(std::string& text) { return Seconds(text, false); }
std::string NonNegativeSeconds(std::string& text) { return Seconds(text, true); }

std::optional<uint64_t> ParseSeed(const std::string& text) {
    // Digits only, because strtoull would accept "-1" and wrap it round to a huge value. The
    // largest seed has 20 digits, so longer text is refused outright, leading zeros included.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return {};
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // look like a failure. The range test is still needed for 20-digit text such as
    // 99999999999999999999.
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return {};
    return static_cast<uint64_t>(v);
}

}  // namespace

int main(int argc, char** argv) {
    // A 0 reads as false and the command line goes on to the game.
    if (const int save = SaveCommandIndex(argc, argv)) return RunSaveCommand(argc, argv, save);
    // (CLI11 would take the word after an empty "--data-dir=" as its value)
    for (int i = 1; i < argc; ++i)
        if (std::string a = argv[i], none; a == "--data-dir=" || a == "--config-dir=") {
            std::fprintf(stderr, "parapap: %s: %s\n", a.substr(0, a.size() - 1).c_str(), NamedDirectory(none).c_str());
            return 2;
        }
    app::Options o;
    app::RunOptions run;
    app::DesktopRunOptions desktop;
    // These are taken as text and converted after parsing, so a bad clock or seed gets a message
    // of its own, and empty text means the option was left out.
    std::string clockText, modeText, seedText, waitText;
    // -1 means not given; the range check on --stage keeps it from being typed in.
    int stage = -1;
    CLI::App cli{"Parapap: drive the inter-city bus, play the horn for the kids.\n"
                 "  parapap save decode|encode|check|show ...   the save tool (parapap save help)"};
    cli.add_option("--data-dir", o.dataDir, "directory of the save file (default $XDG_DATA_HOME/parapap)")
        ->check(CLI::Validator(NamedDirectory, "DIR"));
    cli.add_option("--config-dir", o.configDir, "directory of prefs.json (default $XDG_CONFIG_HOME/parapap)")
        ->check(CLI::Validator(NamedDirectory, "DIR"));
    cli.add_option("--seed", seedText, "seed of the random source, 0 to 18446744073709551615 (0: from the clock; "
                                       "headless: 1)");
    cli.add_option("--clock", clockText, "fixed local clock at start, e.g. 2026-03-02T09:30:00");
    cli.add_option("--wait-for-data-dir", waitText,
                   "when another game uses the data directory, wait this many seconds for it (default: a window "
                   "refuses at once, a headless run waits 120)")
        ->check(CLI::Validator(NonNegativeSeconds, "SECONDS"));
    cli.add_flag("--headless", o.headless, "no window and no sound; fixed frame time, as fast as possible");
    cli.add_flag("--demo", o.demo, "a demonstration run: the autopilot drives");
    cli.add_option("--frames", o.frames, "run this many frames, then quit")->check(CLI::NonNegativeNumber);
    cli.add_option("--mode", modeText, "fuel, rush or two-way (default: the stored choice)")
        ->check(CLI::IsMember({ModeId(eGameMode::FUEL), ModeId(eGameMode::RUSH), ModeId(eGameMode::TWO_WAY)}));
    cli.add_option("--stage", stage, "road stage 0-3 (default: the stored choice)")->check(CLI::Range(0, 3));
    std::string start;
    cli.add_option("--start", start, "first scene: splash, menu or run (default: the splash in a window; a run "
                                     "for --headless, --screenshot and --bench-frames)")
        ->check(CLI::IsMember({"splash", "menu", "run"}));
    cli.add_option("--sky", run.sky, "sky of the run 0-3 (3: rainy night; default: drawn at random)")
        ->check(CLI::Range(0, 3));
    cli.add_flag("--debug-overlay", run.debugOverlay, "show the frame rate and the debug log (F3 toggles them)");
    cli.add_flag("--autopilot", run.autopilot, "the autopilot drives the bus");
    cli.add_flag("--skip-tutorials", run.skipTutorials, "mark the three tutorials as done");
    cli.add_option("--ads", run.ads, "advert fill: always, never, flaky (every other load fails) or slow (3 s loads)")
        ->check(CLI::IsMember({"always", "never", "flaky", "slow"}));
    cli.add_option("--offers", run.offers, "how a headless run answers the end-of-run offers: accept, decline or never "
                                          "(default: decline, unless an input script plays)")
        ->check(CLI::IsMember({"accept", "decline", "never"}));
    cli.add_option("--input", run.inputPath, "script of timed actions on the on-screen controls");
    cli.add_option("--record", run.recordPath, "write the run as a replay to this file");
    cli.add_option("--replay", run.replayPath, "play a recorded run back (headless: its summary line; in a window: "
                                               "watch it, Space pauses, 1/2/4 set the speed, C the camera, Escape leaves)");
    cli.add_flag("--ghost", run.ghost, "(window) the best kept run of the mode and stage drives beside the bus as a "
                                       "see-through ghost, also in --screenshot (a played run: the REPLAYS setting)");
    cli.add_option("--trace", run.tracePath, "write one JSON object per frame to this file");
    cli.add_option("--server", run.serverUrl, "the game's service for sign-in, leaderboards and the cloud copy, "
                                              "e.g. http://127.0.0.1:8080 (default: service.json in the config dir)");
    cli.add_option("--max-seconds", run.maxSeconds, "stop after this much game time")
        ->check(CLI::Validator(PositiveSeconds, "SECONDS"));
    cli.add_option("--screenshot", desktop.screenshotPath,
                   "draw --frames frames (default 1) without showing a window, write the last to this PNG");
    cli.add_option("--bench-frames", desktop.benchFrames, "draw this many frames as fast as possible and print "
                                                          "frame-time statistics (median, p99, fps)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--width", desktop.width, "window width (default 1280)")->check(CLI::Range(16, 16384));
    cli.add_option("--height", desktop.height, "window height (default 720)")->check(CLI::Range(16, 16384));
    cli.add_flag("--fullscreen", desktop.fullscreen, "start in fullscreen (F11 or Alt+Enter toggles)");
    // CallForHelp is itself a kind of ParseError, so its handler has to stand first; the other way
    // round, --help would end as a bad argument with code 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "parapap: %s (see --help)\n", e.what());
        return 2;
    }
    if (!clockText.empty()) {
        std::string why;
        // Left empty when no clock was asked for, so an unset value here can only mean text that
        // could not be read.
        o.clock = app::ParseLocalClock(clockText, &why);
        if (!o.clock) {
            std::fprintf(stderr, "parapap: --clock: %s\n", why.c_str());
            return 2;
        }
    }
    if (!seedText.empty()) {
        const std::optional<uint64_t> seed = ParseSeed(seedText);
        if (!seed) {
            std::fprintf(stderr, "parapap: --seed: '%s' is not a whole number from 0 to 18446744073709551615\n",
                         seedText.c_str());
            return 2;
        }
        // An explicit 0 ends up the same as no seed at all, and RuntimeOptions then picks the
        // default for the kind of run.
        o.seed = *seed;
    }
    // The membership check on --mode has already limited the text to the three mode ids.
    if (!modeText.empty()) run.mode = app::ParseMode(modeText);
    if (stage >= 0) run.stage = stage;
    run.maxFrames = o.frames;
    // Done before the --replay check below, which refuses --demo by looking at run.autopilot.
    if (o.demo) run.autopilot = true;
    // True for the runs that draw frames for a picture or for timing. They start in the run scene
    // and wait for the data directory like a headless run, but cannot be combined with --headless.
    const bool check = !desktop.screenshotPath.empty() || desktop.benchFrames > 0;
    // An explicit --start wins; otherwise headless, drawing and demo runs go straight to the road
    // and a plain window opens on the splash.
    run.start = !start.empty() ? start : o.headless || check || o.demo ? "run" : "splash";
    // Set by the presence of --start, not by its value: "--start run" turns it on, while a
    // headless run that starts there by default leaves it off.
    run.journey = !start.empty();
    if (o.headless && check) {
        std::fprintf(stderr, "parapap: --screenshot and --bench-frames draw frames; leave out --headless\n");
        return 2;
    }
    // A window run is refused, and so is --bench-frames alone; --bench-frames together with
    // --screenshot passes.
    if (!o.headless && !run.tracePath.empty() && desktop.screenshotPath.empty()) {
        std::fprintf(stderr, "parapap: --trace is for --headless and --screenshot runs\n");
        return 2;
    }
    if (!run.replayPath.empty()) {
        // `stage` and the texts are tested here, not run.mode or run.stage, so that what counts is
        // whether the option was typed.
        if (!run.recordPath.empty() || !run.inputPath.empty() || run.autopilot || !modeText.empty() || stage >= 0 ||
            !start.empty()) {
            std::fprintf(stderr, "parapap: --replay plays the recorded run as it was; leave out --record, --input, "
                                 "--autopilot, --demo, --mode, --stage and --start\n");
            return 2;
        }
        // a replay plays in directories of its own: it never touches the player's save
        std::string error;
        // Replaces the directories in `o`, including ones given on the command line. It comes
        // after the argument checks, so a refused command leaves no folder behind, and before the
        // lock, which then falls on the new folder and not on the player's.
        if (!app::MakeReplayDirs(o, &error)) {
            std::fprintf(stderr, "parapap: --replay: %s\n", error.c_str());
            return 1;
        }
    }
    // a game without its data would play with empty tables or an empty road
    if (std::string error; !scenes::CheckDataFiles(&error)) {
        std::fprintf(stderr, "parapap: %s\n", error.c_str());
        return 1;
    }
    // one game at a time owns the data directory, for as long as the process lives
    host::DirLock lock;
    // A typed wait wins, even 0 for a headless run. Otherwise headless and drawing runs wait
    // kDataDirWaitSeconds and a window does not wait. stod gets text that NonNegativeSeconds has
    // already accepted.
    const double wait = waitText.empty() ? (o.headless || check ? app::kDataDirWaitSeconds : 0.0) : std::stod(waitText);
    // 0 means the lock is held; another value is the exit code, its message already printed.
    if (const int refused = app::ClaimDataDir(o, wait, lock)) return refused;
    // `lock` is a local of main, so it stays held until the game function has returned.
    if (o.headless) return app::RunHeadlessGame(o, run);
    return app::RunDesktopGameFromModule(o, run, desktop);
}
