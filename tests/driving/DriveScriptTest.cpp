// The drive script of data/drive.txt played through the game's command line without a
// window: its per-frame trace must show the bus going through every gear to its top speed,
// changing lanes both ways, braking to a stop, and the horn.
#include "common/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DriveScriptTest : public ::testing::Test {
protected:
    // The script runs once for all tests of the suite.
    static void SetUpTestSuite() {
        const std::string bin = testing_common::GameBinary();
        if (!fs::exists(bin)) {
            why_ = bin + " is not built";
            return;
        }
        std::string pattern = (fs::temp_directory_path() / "parapap-drive-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            why_ = "no scratch directory";
            return;
        }
        dir_ = pattern;
        const fs::path script = fs::path(PARAPAP_SOURCE_DIR) / "tests" / "driving" / "data" / "drive.txt";
        const std::string cmd = bin + " --headless --seed 1 --skip-tutorials --max-seconds 30" +
                                " --data-dir " + (dir_ / "data").string() + " --config-dir " +
                                (dir_ / "config").string() + " --input " + script.string() + " --trace " +
                                (dir_ / "out.jsonl").string() + " >/dev/null 2>" + (dir_ / "stderr.txt").string();
        const int status = std::system(cmd.c_str());
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(dir_ / "out.jsonl");
        for (std::string line; std::getline(in, line);) frames_.push_back(nlohmann::json::parse(line, nullptr, false));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
        frames_.clear();
    }
    void SetUp() override {
        ASSERT_TRUE(why_.empty()) << why_;
        ASSERT_EQ(exitCode_, 0);
        ASSERT_EQ(frames_.size(), 30u * 60u) << "one line per frame";
        for (const auto& f : frames_) ASSERT_TRUE(f.is_object()) << "every line is a JSON object";
    }

    // The frames whose time lies in [from, to).
    static std::vector<const nlohmann::json*> Between(double from, double to) {
        std::vector<const nlohmann::json*> out;
        for (const auto& f : frames_)
            if (f.at("t").get<double>() >= from && f.at("t").get<double>() < to) out.push_back(&f);
        return out;
    }
    static const nlohmann::json& At(double t) { return *Between(t, t + 1.0 / 60.0).front(); }
    static float Speed(const nlohmann::json& f) { return f.at("speed").get<float>(); }
    static float X(const nlohmann::json& f) { return f.at("x").get<float>(); }
    static bool Played(const nlohmann::json& f, const std::string& item) {
        const auto& a = f.at("audio");
        return std::find(a.begin(), a.end(), item) != a.end();
    }
    // Times of the frames that started `item`.
    static std::vector<double> Starts(const std::string& item) {
        std::vector<double> out;
        for (const auto& f : frames_)
            if (Played(f, item)) out.push_back(f.at("t").get<double>());
        return out;
    }

    static inline std::string why_;
    static inline fs::path dir_;
    static inline int exitCode_ = -1;
    static inline std::vector<nlohmann::json> frames_;
};

TEST_F(DriveScriptTest, GasTakesTheBusThroughTheGearsToItsTopSpeed) {
    for (const char* key : {"t", "state", "mode", "x", "z", "speed", "gear", "changing_gear", "vertical", "horizontal",
                            "health", "max_health", "cam", "audio"})
        EXPECT_TRUE(frames_.front().contains(key)) << key;

    // before the first lane change at 9 s: only the gas
    const auto straight = Between(0.0, 9.0);
    std::vector<int> gears{0};
    int upshifts = 0;
    bool changing = false;
    float top = 0.0f;
    for (const nlohmann::json* f : straight) {
        const int gear = (*f).at("gear").get<int>();
        if (gear != gears.back()) gears.push_back(gear);
        const bool now = (*f).at("changing_gear").get<bool>();
        if (now && !changing) {
            ++upshifts;
            EXPECT_EQ(gear, static_cast<int>(gears.size()) - 1) << "a change starts with the new gear, t=" << (*f).at("t");
        }
        changing = now;
        top = std::max(top, Speed(*f));
        EXPECT_FLOAT_EQ(X(*f), -3.5f) << "straight down the lane";
    }
    EXPECT_EQ(gears, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(upshifts, 4) << "each upshift dips the engine for half a second";
    EXPECT_GE(top, 80.0f);
    EXPECT_LE(top, 120.0f);
    // the top speed is a ceiling the bus holds while the gas stays down
    for (const nlohmann::json* f : Between(8.0, 9.0)) {
        EXPECT_FLOAT_EQ(Speed(*f), top);
        EXPECT_FLOAT_EQ((*f).at("vertical").get<float>(), 1.0f);
    }
    for (const nlohmann::json* f : Between(1.0, 7.0)) EXPECT_LT(Speed(*f), top);
}

TEST_F(DriveScriptTest, SteeringChangesLanesBothWays) {
    EXPECT_FLOAT_EQ(X(At(9.0)), -3.5f);
    EXPECT_GT(X(At(12.5)), 2.5f) << "right: over the centre line into the next lane";
    EXPECT_LT(X(At(15.5)), -2.5f) << "left: back into the first lane";
    // traffic may have slowed the bus by then, so only the direction and a real move are fixed
    EXPECT_LT(X(At(20.0)), X(At(16.0)) - 1.5f) << "left again: towards the kerb lane";
    for (const nlohmann::json* f : Between(9.0, 20.0))
        EXPECT_LT(std::fabs(X(*f)), 12.5f) << "the separators keep the bus on the road, t=" << (*f).at("t");
    const auto squeals = Starts("Brake");
    ASSERT_FALSE(squeals.empty());
    EXPECT_NEAR(squeals.front(), 9.05, 0.1) << "steering above 70 squeals";
}

TEST_F(DriveScriptTest, BrakeStopsTheBus) {
    const float before = Speed(At(21.0));
    ASSERT_GT(before, 30.0f);
    float last = before;
    for (const nlohmann::json* f : Between(21.2, 25.0)) {
        EXPECT_LT((*f).at("vertical").get<float>(), 0.0f);
        EXPECT_LE(Speed(*f), last) << "t=" << (*f).at("t");
        last = Speed(*f);
    }
    EXPECT_LT(Speed(At(25.0)), 0.1f * before);
    const auto brakes = Starts("Brake");
    EXPECT_TRUE(std::any_of(brakes.begin(), brakes.end(), [](double t) { return t >= 21.0 && t < 21.1; }));
    const auto after = Starts("AfterBrake");
    ASSERT_FALSE(after.empty());
    EXPECT_NEAR(after.back(), 25.03, 0.05);
}

// The horn taps of the script start "Par_1" (the first tune) in the trace. A script action
// runs between two frames, so the trace line after it must carry what it started.
TEST_F(DriveScriptTest, HornTapsAreInTheTrace) {
    const auto horns = Starts("Par_1");
    ASSERT_EQ(horns.size(), 3u);
    EXPECT_NEAR(horns[0], 2.0, 0.05);
    EXPECT_NEAR(horns[1], 12.0, 0.05);
    EXPECT_NEAR(horns[2], 26.0, 0.05);
}

}  // namespace
