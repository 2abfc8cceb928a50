// What a journey's lines say, as tests, soak runs and bug reports count coins from them:
// one summary per run that played, a last line with the balance the save holds, and an
// error for a script that could not be played to its end.
#include "GameProcess.h"

#include "services/MemoryManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using apptest::GameDirs;

namespace {

std::vector<nlohmann::json> Lines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// A journey of `script` on `g`'s folders; the script is written beside them.
testing_common::CommandResult Play(const GameDirs& g, const std::string& script, const std::string& args,
                                   int seconds = 120) {
    const fs::path path = g.root() / "journey.txt";
    std::ofstream(path) << script;
    return g.Game("--headless --input " + path.string() + " " + args, "", seconds);
}

// From the garage into a run, to its game-over panel's GARAGE button and back, `runs` times.
std::string RunsFromTheGarage(int runs) {
    std::string s = "0 wait-scene Menu\n+0.5 tap whats-new-ok\n";
    for (int i = 0; i < runs; ++i) s += "+1 tap garage-play\n+0 wait-scene Run\n+1 tap-shown garage\n+0 wait-scene Menu\n";
    return s;
}

// A player with a save of 500 coins who has seen the what's-new popup.
void PutPlayer(const GameDirs& g) {
    fs::create_directories(g.data());
    fs::create_directories(g.config());
    fs::copy_file(fs::path(PARAPAP_SOURCE_DIR) / "tests/services/fixtures/save/typical.wk", g.data() / "parapap.wk");
    std::ofstream(g.config() / "prefs.json") << R"({"test01":0,"u1.2.5":"seen"})";
}
const int kPlayerBalance = 1500 - MemoryManager::kCoinBias;

}  // namespace

// Every run after the first used to print the previous run's game over again, all zero,
// on its first frame, and never its own.
TEST(JourneyLedger, EachRunPrintsItsOwnSummaryAndTheirCreditsAddUpToTheSave) {
    GameDirs g;
    const auto r = Play(g, RunsFromTheGarage(3),
                           "--start menu --mode two-way --autopilot --skip-tutorials --ads always --offers accept");
    ASSERT_EQ(r.code, 0) << g.Stderr();
    const std::vector<nlohmann::json> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    int credited = 0;  // a new player's balance is 0
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        const nlohmann::json& run = lines[i];
        EXPECT_TRUE(run["game_over"].get<bool>());
        EXPECT_GT(run["frames"].get<int>(), 60);
        EXPECT_GT(run["seconds_played"].get<double>(), 5.0);
        EXPECT_GT(run["distance"].get<double>(), 0.1);
        EXPECT_GT(run["money"]["total"].get<int>(), 0);
        credited += run["money"]["total"].get<int>() + run["offers"]["double_credited"].get<int>();
        if (run["mission"]["prize_paid"].get<bool>()) credited += run["mission"]["prize"].get<int>();
    }
    EXPECT_NE(lines[1]["frames"], lines[2]["frames"]) << "two runs of their own";
    EXPECT_EQ(lines[3]["scene"], "Menu");
    EXPECT_EQ(lines[3]["balance"], credited);
    EXPECT_EQ(g.Balance(), credited);
}

TEST(JourneyLedger, AScriptThatCannotFinishIsAnErrorNamingTheLineItWaitedAt) {
    struct Case {
        const char* what;
        std::string script;
        const char* args;
        const char* line;     // the step the journey waited at
        const char* stopped;  // what stopped it
    };
    const Case cases[] = {
        // nobody answers the revive offer, so the game-over panel never comes
        {"an offer left open", RunsFromTheGarage(1),
         "--start menu --mode two-way --autopilot --skip-tutorials --ads always --max-seconds 120",
         "line 5 (+1 tap-shown garage)", "--max-seconds 120 of game time"},
        // without a limit a scene is given an hour of game time
        {"a scene that never comes", "0 wait-scene Menu\n+0.5 tap whats-new-ok\n+1 wait-scene Run\n", "--start splash",
         "line 3 (+1 wait-scene Run)", "an hour of game time in scene Menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDirs g;
        const auto r = Play(g, c.script, c.args, 500);  // (an hour of frames: a minute with sanitizers)
        EXPECT_EQ(r.code, 1) << r.out;
        const std::string err = g.Stderr();
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        EXPECT_NE(err.find(c.stopped), std::string::npos) << err;
        const std::vector<nlohmann::json> lines = Lines(r.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.back().contains("balance")) << "the last line is still written";
    }
}

// At the first game over an interstitial advert lies over the game-over panel for a while;
// tap-shown waits for it to close instead of tapping the advert.
TEST(JourneyLedger, TapShownWaitsUntilItsButtonCanBeTapped) {
    GameDirs g;
    const auto r = Play(g, RunsFromTheGarage(1),
                           "--start splash --mode two-way --autopilot --skip-tutorials --ads always --offers decline");
    ASSERT_EQ(r.code, 0) << g.Stderr();
    const std::vector<nlohmann::json> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_TRUE(lines[0]["offers"]["interstitial"].get<bool>()) << "the advert was there to wait for";
    EXPECT_EQ(lines[1]["scene"], "Menu");
}

// The double-coin panel lies over the game-over panel's RETRY.
TEST(JourneyLedger, ATapOnARunControlUnderAPanelStopsTheScript) {
    const std::string args = "--mode two-way --autopilot --skip-tutorials --seed 1 --ads always --offers accept";
    auto player = [](const GameDirs& g) {
        fs::create_directories(g.config());
        std::ofstream(g.config() / "prefs.json") << R"({"DoubleOffer":1,"Rate":5})";  // the double offer comes now
    };
    // when the game over comes in this run
    GameDirs first;
    player(first);
    const fs::path trace = first.root() / "trace.jsonl";
    ASSERT_EQ(Play(first, "# nothing\n", args + " --trace " + trace.string()).code, 0) << first.Stderr();
    double over = -1.0;
    std::ifstream in(trace);
    for (std::string line; over < 0.0 && std::getline(in, line);)
        if (const auto j = nlohmann::json::parse(line); j["state"] == 2) over = j["t"].get<double>();
    ASSERT_GT(over, 0.0);

    GameDirs g;
    player(g);
    const auto r = Play(g, "# the double-coin panel is on screen\n" + std::to_string(over + 0.3) + " tap retry\n", args);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(g.Stderr().find("line 2: tap retry: covered by 'DoubleOffer'"), std::string::npos) << g.Stderr();
}

// The splash and the garage, without a script: the last line reads the save whether the
// record was loaded or not, --frames is played in full, and the garage really starts.
TEST(JourneyLedger, TheLastLineReadsTheBalanceTheSaveHolds) {
    struct Case {
        const char* args;
        const char* scene;
        int frames;  // lines of the trace
    };
    const Case cases[] = {{"--frames 30", "Start", 30}, {"--frames 300", "Menu", 300}, {"", "Menu", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        GameDirs g;
        PutPlayer(g);
        const fs::path trace = g.root() / "trace.jsonl";
        const auto r = g.Game(std::string("--headless --start splash --trace ") + trace.string() + " " + c.args);
        ASSERT_EQ(r.code, 0) << g.Stderr();
        const std::vector<nlohmann::json> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << r.out;
        EXPECT_EQ(lines[0]["scene"], c.scene);
        EXPECT_EQ(lines[0]["balance"], kPlayerBalance);
        std::ifstream in(trace);
        const long frames = std::count(std::istreambuf_iterator<char>(in), {}, '\n');
        if (c.frames > 0) {
            EXPECT_EQ(frames, c.frames);
        }
        if (std::string(c.scene) == "Menu") {
            // the garage started: it stored the day's mission
            const nlohmann::json prefs = nlohmann::json::parse(std::ifstream(g.config() / "prefs.json"));
            EXPECT_TRUE(prefs.contains("LastMission")) << prefs.dump();
        }
    }
}
