#pragma once
// One run of the game without a window: the run scene in the stored or chosen mode,
// driven by an input script and/or the autopilot, to its game over or a time limit.
#include "app/Options.h"
#include "host/Audio.h"
#include "host/Runtime.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace app {

struct RunOptions {
    std::optional<int> mode;   // 0 fuel, 1 rush, 2 two-way; none: the stored "Mode"
    std::optional<int> stage;  // 0..3; none: the stored "StageID"
    bool autopilot = false;
    bool skipTutorials = false;
    std::string inputPath;
    std::string recordPath;  // --record: the first run written as a replay
    std::string replayPath;  // --replay: a recorded run played back
    std::optional<bool> selfClosingAdverts;
    bool ghost = false;  // --ghost: the best kept run drives beside the bus (window runs, checks too)  // advert cards close themselves (default: headless)
    std::string tracePath;
    double maxSeconds = -1.0;  // game time; < 0: until game over (and at most an hour a scene)
    long long maxFrames = -1;
    // The game's service ("http://host:port"); empty: the one in <config>/service.json, if any.
    std::string serverUrl;
    std::string ads;     // "always" | "never" | "flaky" | "slow"; empty: data/adverts.json
    std::string offers;  // "accept" | "decline" | "never"; empty: decline unless a script plays
    // The first scene: "splash", "menu" or "run".
    std::string start = "run";
    // Chosen on the command line: the run ends with a line naming the scene it ended in
    // and the coin balance.
    bool journey = false;
    int sky = -1;  // 0..3: the sky of every run; < 0: drawn at random
    bool debugOverlay = false;  // the frame-rate label and the debug log shown from the start
};

// "fuel" | "rush" | "two-way" to the mode number.
std::optional<int> ParseMode(const std::string& text);

// One line of the per-frame trace. `lastVoice`: the newest sound already written; each
// line lists every sound started since.
nlohmann::ordered_json TraceLine(host::Runtime& rt, host::VoiceId& lastVoice);

// Plays from the first scene and prints one summary JSON line on stdout per run played,
// once, when the run ends (its offers answered) or is left; a journey (the first scene
// chosen with --start) ends when its script is done and it rests in the garage (started)
// or at a game over, and prints a last line with the scene it ended in and the balance of
// the record in the save file. Exit code 0; 1 when a script step cannot be done (a tap on
// a button that is not there, not active, not interactable or covered) or a journey stops
// at a limit before its script is done (naming the line it waited at); 2 for a bad input
// script or trace file (one line on stderr).
int RunHeadlessGame(const Options& common, const RunOptions& run);

}  // namespace app
