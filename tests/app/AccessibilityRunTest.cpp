// The accessibility settings played through whole headless runs: keys changed on the
// Controls page, and the gas for one hand.
#include "GameProcess.h"
#include "common/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class AccessibilityRunTest : public ::testing::Test {
protected:
    // Preferences of an installation that has seen the what's-new popup, plus `extra`.
    void Prefs(nlohmann::json extra) {
        fs::create_directories(dirs_.config());
        extra["test01"] = 0;
        extra["u1.2.5"] = "seen";
        std::ofstream(dirs_.config() / "prefs.json") << extra.dump();
    }
    nlohmann::json StoredPrefs() const {
        std::ifstream in(dirs_.config() / "prefs.json");
        return nlohmann::json::parse(in, nullptr, false);
    }
    // A script written out; its run's summary lines (the last one is the journey's end).
    std::vector<nlohmann::json> Play(const std::string& args, const std::string& script) {
        const fs::path file = dirs_.root() / "script.txt";
        std::ofstream(file) << script;
        const auto r = dirs_.Game("--headless --seed 3 " + args + " --input " + file.string());
        EXPECT_EQ(r.code, 0) << r.out << dirs_.Stderr();
        std::vector<nlohmann::json> lines;
        std::string line;
        for (std::istringstream in(r.out); std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("distance")) lines.push_back(std::move(j));
        }
        return lines;
    }
    double Distance(const std::string& args, const std::string& script) {
        const auto runs = Play(args, script);
        return runs.empty() ? -1.0 : runs.back()["distance"].get<double>();
    }
    apptest::GameDirs dirs_;
};

TEST_F(AccessibilityRunTest, KeysChangedOnTheControlsPageDriveAFirstRunWithItsLessons) {
    Prefs({});
    // G for the gas; then Up for the horn, which Up's old action (the gas) gives up
    std::string script = R"(0 wait-scene Menu
+0.3 tap garage-settings
+0.3 tap settings-access
+0.3 tap access-controls
+0.3 tap controls-gas-key
+0.1 key G
+0.3 tap controls-horn-key
+0.1 key Up
+0.2 tap controls-move
+0.2 tap controls-close
+0.2 tap access-close
+0.2 tap settings-close
+0.3 tap garage-play
+0 wait-scene Run
+0.5 key-down G
)";
    // only the keyboard: the horn key now and then for the horn lesson, Enter for the cards
    for (int i = 0; i < 120; ++i) script += "+0.4 key-down Up\n+0.1 key-up Up\n+0.1 key Return\n";
    const auto runs = Play("--start menu --mode fuel --max-seconds 200", script);
    ASSERT_FALSE(runs.empty());
    EXPECT_TRUE(runs.back()["game_over"].get<bool>());
    EXPECT_GT(runs.back()["distance"].get<double>(), 0.1) << "the run counted once the lessons were over";
    EXPECT_GT(runs.back()["parapap"].get<int>(), 0) << "the horn on its new key pleased the kids";
    const nlohmann::json prefs = StoredPrefs();
    EXPECT_EQ(prefs.value("FinishTut", 0), 1) << prefs.dump();
    const auto map = nlohmann::json::parse(prefs.value("ControlMap", std::string("{}")));
    EXPECT_EQ(map["gas"]["keys"], nlohmann::json::array({"G"}));
    EXPECT_EQ(map["horn"]["keys"], nlohmann::json::array({"Up", "Space"}));

    // in the next run W and Up no longer drive: the gas is G alone
    EXPECT_LT(Distance("--mode fuel --max-seconds 10", "0.5 key-down W\n0.5 key-down Up\n"), 0.005);
    EXPECT_GT(Distance("--mode fuel --max-seconds 10", "0.5 key-down G\n"), 0.05);

    // DEFAULTS brings W back
    Play("--start menu --frames 200",
         "0 wait-scene Menu\n+0.3 tap garage-settings\n+0.3 tap settings-access\n+0.3 tap access-controls\n"
         "+0.3 tap controls-reset\n");
    EXPECT_FALSE(StoredPrefs().contains("ControlMap")) << "the default map is not stored";
    EXPECT_GT(Distance("--mode fuel --max-seconds 10", "0.5 key-down W\n"), 0.05);
}

TEST_F(AccessibilityRunTest, AKeyOfAnotherActionIsKeptUnlessThePlayerMovesIt) {
    Prefs({});
    Play("--start menu --frames 300", R"(0 wait-scene Menu
+0.3 tap garage-settings
+0.3 tap settings-access
+0.3 tap access-controls
+0.3 tap controls-brake-key
+0.1 key H
+0.2 tap controls-keep
+0.3 tap controls-camera-key
+0.1 key Escape
+0.3 tap controls-camera-pad
+0.1 key V
)");
    // H stays the horn's, Escape only cancelled, and a key is not taken for a pad button
    EXPECT_FALSE(StoredPrefs().contains("ControlMap")) << StoredPrefs().dump();
}

TEST_F(AccessibilityRunTest, TheGasForOneHand) {
    // the same script under each gas setting: G pressed and let go at once, then the brake
    // held from the twelfth second
    const std::string script = "0.5 key-down W\n0.6 key-up W\n12 key-down S\n";
    struct Case {
        int mode;
        double atLeast, atMost;
    } cases[] = {
        {0, 0.0, 0.01},  // hold: a tap of the gas barely moves the bus
        {1, 0.1, 1.0},   // press on/off: the tap latches the gas
        {2, 0.1, 1.0},   // automatic: the bus drives by itself
    };
    double latched = 0.0, automatic = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fs::remove_all(dirs_.data());
        Prefs({{"GasMode", c.mode}, {"FinishTut", 1}});
        const double d = Distance("--mode fuel --max-seconds 20", script);
        EXPECT_GE(d, c.atLeast);
        EXPECT_LE(d, c.atMost);
        (c.mode == 1 ? latched : automatic) = d;
        // the brake interrupts the gas in both latched modes: the bus stands at the end
        if (c.mode != 0) {
            const double longer = Distance("--mode fuel --max-seconds 40", script);
            EXPECT_LT(longer - d, 0.05) << "after the brake the bus stands still";
        }
    }
    EXPECT_GT(automatic, latched * 0.9) << "the automatic gas is on from the start";
}

}  // namespace
