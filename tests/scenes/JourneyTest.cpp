// A player's whole journey without a window: splash, garage, a run and back, as the
// command line plays it from an input script.
#include "app/GameProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each test writes an input script into a private game folder, runs the game on it without a
// window, and judges the exit code, the JSON lines on standard output and the error text. Tests
// that try several scripts make new folders for each, so that every one is a first start.
class JourneyTest : public ::testing::Test {
protected:
    static testing_common::CommandResult Play(const apptest::GameDirs& in, const std::string& script,
                                              const std::string& args = "") {
        const std::string path = (in.root() / "journey.txt").string();
        // The temporary stream closes at the end of this statement, so the script is fully written
        // before the game opens it.
        std::ofstream(path) << script;
        return in.Game("--headless --start splash --input " + path + " " + args);
    }
    // Every line that is not empty must be JSON. The parser throws on anything else, so stray
    // output from the game fails the test.
    static std::vector<nlohmann::json> Lines(const std::string& out) {
        std::vector<nlohmann::json> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    apptest::GameDirs dirs;
};

TEST_F(JourneyTest, FromTheSplashThroughTheGarageIntoARunAndBack) {
    // After each tap that leaves a scene, a wait-scene step holds the script until the next scene
    // is there, so the following taps find its buttons.
    const auto r = Play(dirs, R"(# a first start
0 wait-scene Menu
+0.5 tap whats-new-ok
+0.5 tap gift
+0.5 tap mode-rush
+0.3 tap stage-village
+0.3 tap garage-play
+0 wait-scene Run
+6 tap pause
+0.5 tap pause-garage
+0 wait-scene Menu
+0.5 tap garage-play
+0 wait-scene Run
+2 key Escape
+0.5 tap pause-garage
+0 wait-scene Menu
)",
                        "--skip-tutorials --autopilot");
    ASSERT_EQ(r.code, 0) << dirs.Stderr();
    const auto lines = Lines(r.out);
    // One line for each of the two runs, then one for the scene in which the script ended.
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // The script picks rush and village only before the first run. The second must report the same
    // mode and stage, which shows that the choice outlasts the return to the garage.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i]["mode"], "rush");
        EXPECT_EQ(lines[i]["stage"], 1);
        EXPECT_EQ(lines[i]["game_over"], false) << "left from the pause panel";
    }
    EXPECT_GT(lines[0]["distance"].get<double>(), 0.0) << "the autopilot drove the first run";
    EXPECT_EQ(lines[2]["scene"], "Menu");
    EXPECT_EQ(lines[2]["balance"], dirs.Balance()) << "the gift's coins are in the save";
    EXPECT_GT(lines[2]["balance"].get<int>(), 0);
}

TEST_F(JourneyTest, TheQuitQuestionEndsTheGameOnlyWhenAnsweredYes) {
    const auto r = Play(dirs, "0 wait-scene Menu\n+0.5 tap whats-new-ok\n+0.5 key Escape\n+0.5 tap quit-no\n"
                              "+0.5 tap garage-quit\n+0.5 tap quit-yes\n+60 tap no-such-button\n");
    // The last step taps a button that does not exist, which would end the game with code 1. Code
    // 0 therefore means that quit-yes ended it first, while quit-no before it did not.
    ASSERT_EQ(r.code, 0) << dirs.Stderr();
    const auto lines = Lines(r.out);
    // No run was played, so only the closing scene line is printed.
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0]["scene"], "Menu") << "the game ended before its last step, which would fail";
}

TEST_F(JourneyTest, TheKeyboardAlonePlaysFromTheGarageIntoARunAndBack) {
    // Enter closes what's new, Enter on the garage's main button plays; Escape pauses the
    // run, Tab moves to the pause panel's garage button and Enter takes it
    const auto r = Play(dirs, "0 wait-scene Menu\n+0.5 key Return\n+0.5 key Return\n+0 wait-scene Run\n"
                              "+3 key Escape\n+0.5 key Tab\n+0.5 key Return\n+0 wait-scene Menu\n",
                        "--skip-tutorials --autopilot");
    ASSERT_EQ(r.code, 0) << dirs.Stderr();
    const auto lines = Lines(r.out);
    // One run and the closing scene line; a key press that missed its button would change this
    // count or leave a wait-scene unmet.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0]["game_over"], false) << "left from the pause panel";
    EXPECT_EQ(lines[1]["scene"], "Menu");
}

TEST_F(JourneyTest, AfterARunWithAdvertsTheGarageGearCanBeTapped) {
    // the pause panel shows the banner; back in the garage it is gone from the top bar
    const auto r = Play(dirs, "0 wait-scene Menu\n+0.5 tap whats-new-ok\n+0.3 tap garage-play\n+0 wait-scene Run\n"
                              "+5 tap pause\n+1 tap pause-garage\n+0 wait-scene Menu\n+0.5 tap garage-settings\n"
                              "+0.5 tap settings-close\n",
                        "--skip-tutorials --autopilot --ads always");
    // This is the real check: a tap on a covered button fails the script, so code 0 means that
    // nothing lay over the gear.
    ASSERT_EQ(r.code, 0) << dirs.Stderr();
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[1]["scene"], "Menu");
}

TEST_F(JourneyTest, APopupTakesEveryTapOutsideIt) {
    struct Case {
        const char* open;
        const char* refused;
    };
    const Case cases[] = {{"tap tune-2-lock", "tap garage-play"},
                          {"tap garage-mission", "tap garage-settings"},
                          {"tap garage-mission", "tap tune-2-lock"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + ", then " + c.refused);
        // New folders bring the what's-new popup back for each case, and the script's second step
        // needs it there to tap.
        const apptest::GameDirs fresh;
        const auto r = Play(fresh, std::string("0 wait-scene Menu\n+0.5 tap whats-new-ok\n+0.5 ") + c.open + "\n+0.5 " +
                                       c.refused + "\n");
        EXPECT_EQ(r.code, 1);
        const std::string err = fresh.Stderr();
        EXPECT_NE(err.find("line 4"), std::string::npos) << err;
        EXPECT_NE(err.find("covered by"), std::string::npos) << err;
    }
}

TEST_F(JourneyTest, ATapThatCannotHappenStopsTheJourneyWithItsLine) {
    struct Case {
        const char* step;
        const char* why;
    };
    // Three different refusals: a name that is nowhere in the scene, a button that is there but
    // disabled because the first bus is on show, and one inside a popup that is closed.
    const Case cases[] = {{"tap no-such-button", "no button of that name"},
                          {"tap garage-prev", "not interactable"},
                          {"tap bus-buy-confirm", "not active"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const apptest::GameDirs fresh;
        const auto r = Play(fresh, std::string("0 wait-scene Menu\n+0.5 tap whats-new-ok\n+0.5 ") + c.step + "\n+1 tap gift\n");
        EXPECT_EQ(r.code, 1);
        const std::string err = fresh.Stderr();
        EXPECT_NE(err.find("line 3"), std::string::npos) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
    }
}

}  // namespace
