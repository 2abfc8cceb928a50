// --record and --replay through the game's command line: a recorded run plays back to the
// same figures and the same trace, a replay the game cannot play is refused, and a replay
// never touches the player's own save.
#include "app/GameProcess.h"
#include "replay/Replay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

using apptest::GameDirs;

nlohmann::json SummaryOf(const std::string& out) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{\"mode\"", 0) == 0) return nlohmann::json::parse(line);
    ADD_FAILURE() << "no summary line in: " << out;
    return {};
}

// What a replay reproduces: every figure but the wall time and what the autopilot says of itself.
nlohmann::json Figures(nlohmann::json s) {
    s.erase("wall_seconds");
    s.erase("autopilot");
    return s;
}

TEST(ReplayRunTest, ARecordedRunReplaysToTheSameFiguresAndTrace) {
    // a rush run of the autopilot to its game over, and a fuel run of a script cut short
    struct Case {
        const char* name;
        std::string args;
    };
    const Case cases[] = {
        {"autopilot rush", "--mode rush --autopilot --skip-tutorials --seed 11"},
        {"script fuel with its lessons", "--mode fuel --max-seconds 40 --input " PARAPAP_SOURCE_DIR "/tests/app/data/gas-only-fuel.txt"},
        {"script two-way", "--mode two-way --skip-tutorials --max-seconds 30 --input " PARAPAP_SOURCE_DIR "/tests/driving/data/drive.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDirs dirs;
        const auto rec = dirs.root() / "run.ppr";
        const auto t1 = dirs.root() / "recorded.jsonl", t2 = dirs.root() / "replayed.jsonl";
        const auto recorded = dirs.Game("--headless " + c.args + " --record " + rec.string() + " --trace " + t1.string());
        ASSERT_EQ(recorded.code, 0) << dirs.Stderr();
        const int balance = dirs.Balance();
        // a 90-s run of the autopilot that presses a few times a second fits in 8 KB
        if (std::string(c.name) == "autopilot rush") {
            EXPECT_LE(std::filesystem::file_size(rec), 8192u);
        }
        const auto replayed = dirs.Game("--headless --replay " + rec.string() + " --trace " + t2.string());
        ASSERT_EQ(replayed.code, 0) << dirs.Stderr();
        EXPECT_EQ(Figures(SummaryOf(replayed.out)), Figures(SummaryOf(recorded.out)));
        std::istringstream a(testcommon::ReadText(t1)), b(testcommon::ReadText(t2));
        std::string la, lb;
        int frame = 0;
        while (std::getline(a, la)) {
            ++frame;
            ASSERT_TRUE(std::getline(b, lb)) << "the replay's trace ends at frame " << frame;
            ASSERT_EQ(lb, la) << "frame " << frame;
        }
        EXPECT_FALSE(std::getline(b, lb)) << "the replay's trace runs on";
        EXPECT_GT(frame, 1000);
        // the replay played in its own directories: the player's coins are as the run left them
        EXPECT_EQ(dirs.Balance(), balance);
    }
}

TEST(ReplayRunTest, AReplayOfAnotherVersionOrDataOrADamagedOneIsRefused) {
    GameDirs dirs;
    const auto rec = dirs.root() / "run.ppr";
    ASSERT_EQ(dirs.Game("--headless --mode rush --autopilot --skip-tutorials --max-seconds 5 --record " + rec.string()).code, 0);
    std::string error;
    auto r = replay::Replay::Load(rec.string(), &error);
    ASSERT_TRUE(r) << error;
    // a 90-s run of the autopilot is well under 8 KB; this one is 5 s
    EXPECT_LT(std::filesystem::file_size(rec), 2048u);
    auto write = [&](const replay::Replay& x, const char* name) {
        const auto p = dirs.root() / name;
        EXPECT_TRUE(x.Save(p.string(), &error)) << error;
        return p.string();
    };
    replay::Replay older = *r;
    older.version = "0.0.1";
    replay::Replay otherData = *r;
    otherData.dataDigest ^= 0xff;
    std::vector<uint8_t> bytes = r->Encode();
    bytes[bytes.size() / 2] ^= 1;
    const auto damaged = dirs.root() / "damaged.ppr";
    std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    const std::pair<std::string, std::string> refusals[] = {
        {write(older, "older.ppr"), "recorded by Parapap 0.0.1"},
        {write(otherData, "other.ppr"), "other game data files"},
        {damaged.string(), "damaged"},
        {(dirs.root() / "none.ppr").string(), "no such file"},
    };
    for (const auto& [path, why] : refusals) {
        SCOPED_TRACE(path);
        const auto res = dirs.Game("--headless --replay " + path);
        EXPECT_EQ(res.code, 1);
        EXPECT_NE(dirs.Stderr().find(why), std::string::npos) << dirs.Stderr();
        EXPECT_EQ(res.out.find("{\"mode\""), std::string::npos);
    }
    EXPECT_EQ(dirs.Game("--headless --replay " + rec.string() + " --autopilot").code, 2);
}

}  // namespace
