// The end-of-run offers played through whole headless runs on a fresh installation.
#include "GameProcess.h"
#include "common/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test its own data and config directories, which all runs within that test share.
// Counters and money therefore carry over from one run to the next, and the order of the Run calls
// is part of what is tested.
class OffersRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        bin_ = apptest::GameBinary();
        ASSERT_TRUE(fs::exists(bin_)) << bin_ << " is not built";
        dir_ = fs::temp_directory_path() / ("parapap-offers-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a directory left by an earlier process could have the same
        // name; removing it keeps the installation fresh.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a failed cleanup cannot fail a test
        // that has passed.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // One run on the same installation: the two-way autopilot ends its runs quickly.
    nlohmann::json Run(const std::string& args, int seed) {
        const std::string cmd = bin_ + " --headless --autopilot --skip-tutorials --mode two-way --seed " +
                                std::to_string(seed) + " --data-dir " + (dir_ / "data").string() + " --config-dir " +
                                (dir_ / "config").string() + " " + args + " 2>/dev/null";
        const auto r = testing_common::RunCommand(cmd);
        EXPECT_EQ(r.code, 0) << r.out;
        // The result is the last line of the output. Trailing newlines go first, since otherwise
        // the text after the last newline would be empty; with a single line there is no newline
        // left and the whole text is parsed.
        std::string s = r.out;
        while (!s.empty() && s.back() == '\n') s.pop_back();
        const size_t nl = s.rfind('\n');
        // The final false turns parse exceptions off: bad text gives a discarded value, which is
        // not an object, so the check below fails and prints the raw output.
        const auto j = nlohmann::json::parse(nl == std::string::npos ? s : s.substr(nl + 1), nullptr, false);
        EXPECT_TRUE(j.is_object() && j.value("game_over", false)) << r.out;
        return j;
    }
    nlohmann::json Prefs() const {
        std::ifstream in(dir_ / "config" / "prefs.json");
        // A missing or broken file gives a discarded value here without an exception. Calling
        // value() on it throws, so a caller's test still fails.
        return nlohmann::json::parse(in, nullptr, false);
    }
    int Balance() const {
        const auto r = testing_common::RunCommand(bin_ + " save show --json --data-dir " + (dir_ / "data").string() +
                                                  " --config-dir " + (dir_ / "config").string() + " 2>/dev/null");
        const auto j = nlohmann::json::parse(r.out, nullptr, false);
        // -1 stands for a balance that could not be read.
        return j.is_object() ? j.value("balance", -1) : -1;
    }
    std::string bin_;
    fs::path dir_;
};

TEST_F(OffersRunTest, EightDeclinedGameOversFollowTheRateAndDoubleCounters) {
    std::vector<std::string> ends;
    for (int run = 1; run <= 8; ++run) {
        const nlohmann::json j = Run("--ads always --offers decline", run);
        ASSERT_TRUE(j.contains("offers")) << j.dump();
        const nlohmann::json& o = j["offers"];
        ends.push_back(o["end"]);
        EXPECT_EQ(o["revive"], "declined") << "run " << run;
        EXPECT_EQ(o["double_credited"], 0);
        // each start of the game counts its first game over for an interstitial, unless it asked for a rating
        EXPECT_EQ(o["interstitial"], o["end"] != "rate") << "run " << run;
    }
    // Rating requests take game overs 3 and 8. The other six alternate plain and double, so a
    // rating does not move the double offer's turn: 2 is double, 3 is the rating, 4 is plain and 5
    // is double again.
    EXPECT_EQ(ends, (std::vector<std::string>{"plain", "double", "rate", "plain", "double", "plain", "double", "rate"}));
    const nlohmann::json prefs = Prefs();
    EXPECT_EQ(prefs.value("Rate", -1), 5);
    EXPECT_FALSE(prefs.contains("GiveRateRelease")) << "'later' keeps asking";
}

TEST_F(OffersRunTest, AcceptedOffersReviveOnceAndCreditTheDoubledRunTwice) {
    const nlohmann::json first = Run("--ads always --offers accept", 1);
    // This is the second game over on the same installation, the one at which the double offer
    // comes up.
    const nlohmann::json second = Run("--ads always --offers accept", 2);
    EXPECT_EQ(first["offers"]["revive"], "accepted");
    EXPECT_EQ(first["offers"]["end"], "plain");
    ASSERT_EQ(second["offers"]["end"], "double");
    const int total = second["money"]["total"];
    EXPECT_EQ(second["offers"]["double_credited"], total);
    // The first run counts once and the second twice: once as earned and once as the accepted
    // double. Totals of 100 and 40 would leave a balance of 180.
    EXPECT_EQ(Balance(), first["money"]["total"].get<int>() + 2 * total);
    // the third game over asks for a rating; "rate now" opens the store page and ends the requests
    const nlohmann::json third = Run("--ads always --offers accept", 4);
    EXPECT_EQ(third["offers"]["end"], "rate");
    EXPECT_EQ(Prefs().value("GiveRateRelease", 0), 1);
}

// The revive panel and its countdown come and go under the autopilot's fingers: it holds
// what the controls really hold, so it drives on to a second crash (these seeds once
// stopped for good after the revive and idled to the time limit).
TEST_F(OffersRunTest, TheAutopilotDrivesOnAfterARevive) {
    for (int seed : {3, 19, 26, 30}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        fs::remove_all(dir_);
        const nlohmann::json j = Run("--ads always --offers accept --max-seconds 900", seed);
        EXPECT_EQ(j["offers"]["revive"], "accepted");
        EXPECT_LT(j["seconds_played"].get<double>(), 890.0);
    }
}

TEST_F(OffersRunTest, WithoutAdvertsThereIsNoReviveAndNoDoubleOffer) {
    for (int run = 1; run <= 2; ++run) {
        const nlohmann::json j = Run("--ads never --offers accept", run);
        EXPECT_EQ(j["offers"]["revive"], "none");
        EXPECT_EQ(j["offers"]["end"], "plain");
        EXPECT_EQ(j["offers"]["interstitial"], false);
    }
    // The fallback equals the expected value, so a counter that was never written passes as well
    // as one still at 2. For Rate below the fallback is -1, so there the key must exist.
    EXPECT_EQ(Prefs().value("DoubleOffer", 2), 2) << "game overs without an advert do not count";
    EXPECT_EQ(Prefs().value("Rate", -1), 1);
}

}  // namespace
