// The game's own checks through its command line, on a display (Xvfb when there is none):
// a screenshot of a real run driven by the autopilot, and the frame-time statistics.
#include "common/Command.h"
#include "render/DrawingTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Result = testing_common::CommandResult;

using testing_render::Picture;

class RunShotTest : public testing_render::DrawingTest {
protected:
    void SetUp() override {
        bin_ = testing_common::GameBinary();
        ASSERT_TRUE(fs::exists(bin_)) << bin_ << " is not built";
        SetUpDrawing("parapap-runshot-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // The drawing process keeps the GL driver's and the desktop bus's small allocations
    // until exit, so a sanitizer build checks it without the leak report.
    Result Run(const std::string& args, const std::string& env = "") {
        return testing_common::RunCommand("ASAN_OPTIONS=detect_leaks=0 " + env + bin_ + " --data-dir " +
                                          (dir_ / "data").string() + " --config-dir " + (dir_ / "config").string() +
                                          " " + args + " 2>" + (dir_ / "stderr.txt").string());
    }

    std::string bin_;
};

// Brightness spread and number of distinct colours (5 bits a channel) of a region.
struct Spread {
    double stddev = 0.0;
    size_t colours = 0;
    int bright = 0;  // near-white pixels: text
};
Spread Measure(const Picture& p, int x0, int y0, int x1, int y1) {
    double sum = 0, sq = 0, n = 0;
    std::set<unsigned> colours;
    Spread s;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float l = p.luma(x, y);
            sum += l;
            sq += l * l;
            n += 1;
            const unsigned char* px = p.at(x, y);
            colours.insert((px[0] >> 3) << 10 | (px[1] >> 3) << 5 | (px[2] >> 3));
            if (px[0] > 225 && px[1] > 225 && px[2] > 225) ++s.bright;
        }
    s.stddev = std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n)));
    s.colours = colours.size();
    return s;
}

TEST_F(RunShotTest, ScreenshotOfARushRunShowsTheRoadAndTheHudText) {
    const fs::path shot = dir_ / "rush.png";
    const Result r = Run("--screenshot " + shot.string() + " --frames 300 --mode rush --skip-tutorials");
    ASSERT_EQ(r.code, 0);
    const Picture p = testing_render::LoadPicture(shot);
    ASSERT_EQ(p.w, 1280);
    ASSERT_EQ(p.h, 720);
    // the whole frame: a drawn scene, not a cleared screen
    const Spread all = Measure(p, 0, 0, p.w, p.h);
    EXPECT_GT(all.stddev, 12.0);
    EXPECT_GT(all.colours, 200u);
    // the sky above the road and the road below the horizon differ
    EXPECT_GT(std::fabs(p.luma(640, 200) - p.luma(640, 690)), 25.0f);
    // the head-up display along the top holds text: white glyph pixels among its panels
    const Spread hud = Measure(p, 0, 0, p.w, p.h / 5);
    EXPECT_GT(hud.bright, 300);
    EXPECT_GT(hud.colours, 60u);
    // nothing but the one line about the missing sound device, if any, on stderr
    std::FILE* err = std::fopen((dir_ / "stderr.txt").c_str(), "r");
    ASSERT_NE(err, nullptr);
    char line[512];
    while (std::fgets(line, sizeof line, err)) EXPECT_EQ(std::string(line).find("rror"), std::string::npos) << line;
    std::fclose(err);
}

// The rainy night from the chase camera: the bus's headlights light the road either side
// of it, over its roof (before, that road was as dark as the road behind the bus). From the
// cabin: a lit dashboard with its gauges, not a black block.
TEST_F(RunShotTest, OnTheRainyNightTheBusLightsTheRoadAndTheCabinShowsALitDashboard) {
    const fs::path gas = dir_ / "gas.txt", cabin = dir_ / "cabin.txt";
    std::ofstream(gas) << "0.5 hold gas\n";
    std::ofstream(cabin) << "0.2 tap camera\n0.4 tap camera\n0.5 hold gas\n";
    const std::string night = " --frames 300 --mode fuel --skip-tutorials --sky 3 --seed 3 --input ";
    const fs::path chaseShot = dir_ / "chase.png", cabinShot = dir_ / "cabin.png";
    ASSERT_EQ(Run("--screenshot " + chaseShot.string() + night + gas.string()).code, 0);
    const Picture chase = testing_render::LoadPicture(chaseShot);
    ASSERT_EQ(chase.w, 1280);
    auto mean = [](const Picture& p, int x0, int y0, int x1, int y1) {
        double sum = 0.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += p.luma(x, y);
        return sum / (static_cast<double>(x1 - x0) * (y1 - y0));
    };
    EXPECT_GT(mean(chase, 430, 295, 540, 340), 40.0) << "the road ahead, left of the bus";
    EXPECT_GT(mean(chase, 740, 295, 850, 340), 40.0) << "the road ahead, right of the bus";
    EXPECT_LT(mean(chase, 560, 540, 720, 560), 30.0) << "the road behind the bus stays dark: the headlights light it";

    // the cabin view (the camera button twice): the bottom third is the dashboard, lit
    ASSERT_EQ(Run("--screenshot " + cabinShot.string() + night + cabin.string()).code, 0);
    const Picture view = testing_render::LoadPicture(cabinShot);
    ASSERT_EQ(view.w, 1280);
    EXPECT_GT(mean(view, 0, 480, 1280, 720), 50.0) << "a lit dashboard, not a black block";
    int lit = 0;  // the gauges' rings, marks and display in front of the driver
    for (int y = 430; y < 540; ++y)
        for (int x = 400; x < 880; ++x) lit += view.luma(x, y) > 150.0f;
    EXPECT_GT(lit, 1500);
}

TEST_F(RunShotTest, BenchFramesPrintsFrameTimeStatistics) {
    const Result r = Run("--bench-frames 20 --mode rush --skip-tutorials --width 320 --height 180");
    ASSERT_EQ(r.code, 0);
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j.at("frames"), 20);
    EXPECT_EQ(j.at("width"), 320);
    for (const char* key : {"median_ms", "p99_ms", "fps", "first_frame_s"}) {
        ASSERT_TRUE(j.contains(key)) << key;
        EXPECT_GT(j.at(key).get<double>(), 0.0) << key;
    }
    EXPECT_GE(j.at("p99_ms").get<double>(), j.at("median_ms").get<double>());
}

TEST_F(RunShotTest, DrawingChecksRefuseHeadlessAndBadFiles) {
    EXPECT_EQ(Run("--headless --screenshot " + (dir_ / "x.png").string()).code, 2);
    EXPECT_EQ(Run("--headless --bench-frames 5").code, 2);
    // a screenshot that cannot be written is a failure, not a silent success
    EXPECT_EQ(Run("--screenshot " + (dir_ / "no-such-dir" / "x.png").string() + " --frames 2 --skip-tutorials").code, 1);
    // no display: the window says so and the game ends cleanly (the checks still draw off screen)
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY ";
    EXPECT_EQ(Run("--frames 5", noDisplay).code, 1);
}

// Drawing reads the world and changes nothing of it: a run drawn frame by frame plays the
// same game as the same run without a window.
TEST_F(RunShotTest, AWindowRunAndAHeadlessRunOfOneSeedPlayTheSameGame) {
    auto run = [&](const std::string& tag, const std::string& how) {
        const fs::path trace = dir_ / (tag + ".jsonl");
        const Result r = testing_common::RunCommand(
            "ASAN_OPTIONS=detect_leaks=0 " + bin_ + " " + how + " --data-dir " + (dir_ / (tag + "-data")).string() +
            " --config-dir " + (dir_ / (tag + "-config")).string() +
            " --seed 7 --mode rush --skip-tutorials --autopilot --sky 0 --frames 600 --trace " + trace.string() +
            " >/dev/null 2>" + (dir_ / (tag + ".err")).string());
        EXPECT_EQ(r.code, 0) << tag;
        std::vector<std::string> lines;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    const std::vector<std::string> headless = run("headless", "--headless");
    const std::vector<std::string> drawn = run("drawn", "--screenshot " + (dir_ / "shot.png").string());
    ASSERT_EQ(headless.size(), 600u);
    ASSERT_EQ(drawn.size(), headless.size());
    for (size_t i = 0; i < headless.size(); ++i) ASSERT_EQ(drawn[i], headless[i]) << "frame " << i + 1;
}

}  // namespace
