// The replay file: what is written is read back exactly, and a damaged, truncated,
// oversized or foreign file is refused with a message.
#include "replay/GhostTrack.h"
#include "replay/Replay.h"
#include "replay/ReplayIdentity.h"
#include "replay/ReplayShelf.h"
#include "services/SaveTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace {

using replay::Event;
using replay::EventKind;
using replay::Replay;

Replay Sample() {
    Replay r;
    r.version = replay::GameVersion();
    r.dataDigest = replay::DataDigest();
    r.mode = 2, r.stage = 3, r.bus = 4, r.body = 1, r.tune = 7, r.steer = 2, r.steerPos = 1;
    r.seed = 0xfedcba9876543210ull;
    r.time = 37.41666666, r.fixedTime = 37.4, r.accumulator = 0.0166, r.frameDelta = 1.0f / 60.0f, r.frameCount = 2245;
    r.clockMs = 1767225600123;
    r.selfClosingAdverts = true;
    r.settings = {{"Cam", replay::Setting::Int, -3, 0.0f, {}},
                  {"MissionProgress", replay::Setting::Float, 0, 12.5f, {}},
                  {"LastMission", replay::Setting::Text, 0, 0.0f, "1/1/2027 10:00:00 AM"}};
    r.record = R"({"coin":2500})";
    r.totalScore = 1199, r.coins = 144, r.seconds = 90.02f, r.gameOver = true;
    r.frames = 5403;
    // pointers on whole pixels, on eighths, off the grid, at -0 and repeated; every other kind
    r.events = {
        {1, true, EventKind::Screen, 0, 1280.0f, 720.0f, {}},
        {1, true, EventKind::PointerDown, 1000, 200.0f, 100.5f, {}},
        {1, false, EventKind::PointerMove, 1000, 200.0f, 100.5f, {}},
        {3, true, EventKind::PointerMove, 1000, 201.3371f, -0.0f, {}},
        {3, true, EventKind::PointerDown, 999, 640.125f, 360.0f, {}},
        {9, false, EventKind::PointerUp, 1000, 201.3371f, -0.0f, {}},
        {9, false, EventKind::PointerUp, 999, 1e6f, -3.0f, {}},
        {10, true, EventKind::KeyDown, 0, 0.0f, 0.0f, "Escape"},
        {10, true, EventKind::KeyUp, 0, 0.0f, 0.0f, "Escape"},
        {11, true, EventKind::Axis, 0, -0.75f, 0.0f, "wheel"},
        {12, false, EventKind::Tilt, 0, 0.123456f, 0.0f, {}},
        {12, false, EventKind::Device, 2, 0.0f, 0.0f, {}},
        {5403, false, EventKind::Focus, 0, 0.0f, 0.0f, {}},
    };
    return r;
}

std::string Why(const std::vector<uint8_t>& bytes) {
    std::string error;
    EXPECT_FALSE(Replay::Decode(bytes, &error).has_value());
    return error;
}

// The checksum of a changed file made right again, so the reader's own checks are reached.
void Reseal(std::vector<uint8_t>& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < bytes.size() - 8; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(h >> (8 * i));
}

TEST(ReplayFileTest, WhatIsWrittenIsReadBackBitForBit) {
    const Replay r = Sample();
    const std::vector<uint8_t> bytes = r.Encode();
    std::string error;
    const auto back = Replay::Decode(bytes, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, r);
    // -0 stays -0, not 0: a coordinate's sign can change which side a finger is on
    EXPECT_TRUE(std::signbit(back->events[3].y));
    EXPECT_EQ(back->Encode(), bytes);
}

TEST(ReplayFileTest, ADamagedTruncatedOrForeignFileIsRefusedWithItsReason) {
    const std::vector<uint8_t> good = Sample().Encode();
    std::vector<uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    EXPECT_NE(Why(flipped).find("checksum"), std::string::npos);
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() - 20));
    EXPECT_FALSE(Why(cut).empty());
    EXPECT_NE(Why({'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}).find("not a Parapap replay"), std::string::npos);
    std::vector<uint8_t> later = good;
    later[4] = 9;
    EXPECT_NE(Why(later).find("format 9"), std::string::npos);
    EXPECT_NE(Why(std::vector<uint8_t>(Replay::kMaxBytes + 1, 0)).find("larger than"), std::string::npos);
    // a sealed file whose fields are wrong: the mode byte right after the header, version and digest
    std::vector<uint8_t> badMode = good;
    badMode[5 + 1 + replay::GameVersion().size() + 8] = 7;
    Reseal(badMode);
    EXPECT_NE(Why(badMode).find("mode"), std::string::npos);
    // bytes left over after the last event
    std::vector<uint8_t> longer = good;
    longer.insert(longer.end() - 8, 0);
    Reseal(longer);
    EXPECT_NE(Why(longer).find("left over"), std::string::npos);
}

TEST(ReplayFileTest, AnotherVersionOrOtherDataIsNotPlayable) {
    Replay r = Sample();
    EXPECT_EQ(replay::Playable(r), "");
    r.version = "0.0.9";
    EXPECT_NE(replay::Playable(r).find("recorded by Parapap 0.0.9"), std::string::npos);
    r = Sample();
    r.dataDigest ^= 1;
    EXPECT_NE(replay::Playable(r).find("other game data"), std::string::npos);
}

TEST(ReplayFileTest, LoadRefusesWhatIsNotAReplayFileByName) {
    savetest::ScratchDir dir;
    std::string error;
    EXPECT_FALSE(Replay::Load((dir.path() / "missing.ppr").string(), &error));
    EXPECT_NE(error.find("missing.ppr': no such file"), std::string::npos);
    EXPECT_FALSE(Replay::Load(dir.path().string(), &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos);
    const auto path = (dir.path() / "r.ppr").string();
    ASSERT_TRUE(Sample().Save(path, &error)) << error;
    const auto back = Replay::Load(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, Sample());
}

TEST(ReplayShelfTest, KeepsTheBestOfEachModeAndStageAndTheLastTenRuns) {
    savetest::ScratchDir dir;
    replay::ReplayShelf shelf(dir.path());
    std::string error;
    // twelve runs of rush on stage 0; scores rise to 900 at run 5, then fall
    for (int i = 0; i < 12; ++i) {
        Replay r = Sample();
        r.mode = 1, r.stage = 0;
        r.clockMs = 1000 + i;
        r.totalScore = i <= 5 ? 100 * i + 400 : 100;
        r.gameOver = i != 3;
        ASSERT_TRUE(shelf.Keep(r, &error)) << error;
    }
    // a run that did not end (left from the pause panel) never becomes the best, however high
    Replay left = Sample();
    left.mode = 1, left.stage = 0, left.clockMs = 2000, left.totalScore = 99999, left.gameOver = false;
    ASSERT_TRUE(shelf.Keep(left, &error));
    const auto entries = shelf.List();
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_TRUE(entries[0].best);
    EXPECT_EQ(entries[0].totalScore, 900);
    EXPECT_EQ(entries[1].clockMs, 2000);   // newest first
    EXPECT_EQ(entries[10].clockMs, 1003);  // the two oldest removed
    ASSERT_TRUE(shelf.Best(1, 0));
    EXPECT_EQ(shelf.Best(1, 0)->totalScore, 900);
    EXPECT_FALSE(shelf.Best(0, 0));
}

}  // namespace

namespace {

TEST(GhostTrackTest, ATrackReadsBackAndADamagedOneIsRefused) {
    savetest::ScratchDir dir;
    replay::GhostTrack t;
    for (int i = 0; i < 300; ++i)
        t.frames.push_back({glm::vec3(-3.5f + 0.01f * i, 0.0f, 0.4f * i), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
    const auto file = dir.path() / "best-1-0.track";
    std::string error;
    ASSERT_TRUE(t.Save(file, &error)) << error;
    const auto back = replay::GhostTrack::Load(file, &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->frames.size(), 300u);
    EXPECT_EQ(back->frames[299].position, t.frames[299].position);
    // cut short, or a frame that is not a number
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 4);
    EXPECT_FALSE(replay::GhostTrack::Load(file, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos);
    t.frames[5].position.x = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(t.Save(file, &error));
    EXPECT_FALSE(replay::GhostTrack::Load(file, &error));
    EXPECT_FALSE(replay::GhostTrack::Load(dir.path() / "none.track", &error));
}

}  // namespace
