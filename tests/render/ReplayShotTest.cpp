// Replays and the window: a headless recording watched in a drawn run, and a drawn run's
// recording played headless, write the same per-frame trace.
#include "common/Command.h"
#include "render/DrawingTest.h"
#include "replay/GhostTrack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ReplayShotTest : public testing_render::DrawingTest {
protected:
    void SetUp() override {
        bin_ = testing_common::GameBinary();
        ASSERT_TRUE(fs::exists(bin_)) << bin_ << " is not built";
        SetUpDrawing("parapap-replayshot-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // One run of the game on directories named by `tag`; the trace's lines.
    std::vector<std::string> Trace(const std::string& tag, const std::string& args) {
        const fs::path trace = dir_ / (tag + ".jsonl");
        const auto r = testing_common::RunCommand(
            "ASAN_OPTIONS=detect_leaks=0 " + bin_ + " " + args + " --data-dir " + (dir_ / (tag + "-data")).string() +
            " --config-dir " + (dir_ / (tag + "-config")).string() + " --trace " + trace.string() + " >/dev/null 2>" +
            (dir_ / (tag + ".err")).string());
        EXPECT_EQ(r.code, 0) << tag;
        std::vector<std::string> lines;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static void ExpectSame(const std::vector<std::string>& a, const std::vector<std::string>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(b[i], a[i]) << "frame " << i + 1;
    }
    std::string bin_;
};

TEST_F(ReplayShotTest, AReplayPlaysTheSameFramesInAWindowAsHeadless) {
    const std::string shot = " --screenshot " + (dir_ / "shot.png").string();
    const std::string rec = (dir_ / "headless.ppr").string();
    // a headless recording, watched in a window
    const auto recorded = Trace("rec", "--headless --seed 5 --mode two-way --skip-tutorials --autopilot --sky 1 "
                                       "--max-seconds 12 --record " + rec);
    ASSERT_GT(recorded.size(), 700u);
    ExpectSame(recorded, Trace("watched", "--replay " + rec + shot + " --frames 5000"));
    // a drawn run's recording, played headless
    const std::string drawnRec = (dir_ / "drawn.ppr").string();
    const auto drawn = Trace("drawn", "--seed 8 --mode fuel --skip-tutorials --autopilot --sky 0 --frames 500 --record " +
                                          drawnRec + shot);
    ASSERT_EQ(drawn.size(), 500u);
    ExpectSame(drawn, Trace("played", "--headless --replay " + drawnRec));
}

}  // namespace

namespace {

// The ghost of the best run drives in a drawn run and changes nothing of the game: the
// trace is the headless run's. The picture shows the ghost (PARAPAP_KEEP_SHOTS keeps it).
TEST_F(ReplayShotTest, TheGhostOfTheBestRunChangesNothingOfTheGame) {
    // a best run of rush on the coast, and a track for its ghost: a lane to the right of the player's
    const std::string best = (dir_ / "best.ppr").string();
    Trace("best", "--headless --seed 3 --mode rush --skip-tutorials --autopilot --max-seconds 10 --record " + best);
    const fs::path shelf = dir_ / "ghost-data" / "replays";
    fs::create_directories(shelf);
    fs::copy_file(best, shelf / "best-1-0.ppr");
    replay::GhostTrack track;
    for (int i = 0; i < 2000; ++i)
        track.frames.push_back({glm::vec3(3.5f, 0.0f, 1.0f + 0.3f * i), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
    std::string error;
    ASSERT_TRUE(track.Save(shelf / "best-1-0.track", &error)) << error;
    const std::string run = " --seed 9 --mode rush --stage 0 --skip-tutorials --autopilot --sky 0 --frames 240";
    const auto headless = Trace("plain", "--headless" + run);
    const auto drawn = Trace("ghost", "--ghost --screenshot " + (dir_ / "ghost.png").string() + run);
    ASSERT_EQ(headless.size(), 240u);
    ExpectSame(headless, drawn);
}

}  // namespace
