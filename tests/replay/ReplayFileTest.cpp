// The replay file: what is written is read back exactly, and a damaged, truncated,
// oversized or foreign file is refused with a message.
#include "replay/GhostTrack.h"
#include "replay/Replay.h"
#include "replay/ReplayIdentity.h"
#include "replay/ReplayShelf.h"
#include "services/SaveTestUtil.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <random>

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
    const uint64_t h = replay::Fnv(replay::kFnvBasis, bytes.data(), bytes.size() - 8);
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(h >> (8 * i));
}

std::vector<uint8_t> Varint(uint64_t v) {
    std::vector<uint8_t> out;
    do {
        out.push_back(static_cast<uint8_t>((v & 0x7f) | (v > 0x7f ? 0x80 : 0)));
        v >>= 7;
    } while (v);
    return out;
}

// A file of the current format: header, `stated` (the size it says its compressed part
// inflates to), `body` deflated, checksum.
std::vector<uint8_t> Sealed(const std::vector<uint8_t>& body, uint64_t stated) {
    std::vector<uint8_t> out = {'P', 'P', 'R', 'P', Replay::kFormat};
    const auto n = Varint(stated);
    out.insert(out.end(), n.begin(), n.end());
    uLongf packed = compressBound(static_cast<uLong>(body.size()));
    std::vector<uint8_t> z(packed);
    EXPECT_EQ(compress2(z.data(), &packed, body.data(), static_cast<uLong>(body.size()), 9), Z_OK);
    out.insert(out.end(), z.begin(), z.begin() + static_cast<long>(packed));
    out.resize(out.size() + 8);
    Reseal(out);
    return out;
}

// What the compressed part of a file of the current format inflates to.
std::vector<uint8_t> Body(const std::vector<uint8_t>& file) {
    size_t pos = 5;
    uint64_t size = 0;
    for (int shift = 0;; shift += 7) {
        size |= static_cast<uint64_t>(file[pos] & 0x7f) << shift;
        if (!(file[pos++] & 0x80)) break;
    }
    std::vector<uint8_t> body(size);
    uLongf got = static_cast<uLongf>(size);
    EXPECT_EQ(uncompress(body.data(), &got, file.data() + pos, static_cast<uLong>(file.size() - 8 - pos)), Z_OK);
    return body;
}

TEST(ReplayFileTest, ADamagedTruncatedOrForeignFileIsRefusedWithItsReason) {
    const std::vector<uint8_t> good = Sample().Encode();
    ASSERT_EQ(good[4], Replay::kFormat);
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
    // sealed files whose fields are wrong: the mode byte after the version and the digest
    const std::vector<uint8_t> body = Body(good);
    EXPECT_TRUE(Replay::Decode(Sealed(body, body.size()), nullptr));
    std::vector<uint8_t> badMode = body;
    badMode[1 + replay::GameVersion().size() + 8] = 7;
    EXPECT_NE(Why(Sealed(badMode, badMode.size())).find("mode"), std::string::npos);
    // a number that is not one, where the reader gives it back as read
    Replay nan = Sample();
    nan.seconds = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(Why(nan.Encode()).find("seconds played"), std::string::npos);
    nan = Sample();
    nan.settings[1].f = std::numeric_limits<float>::infinity();
    EXPECT_NE(Why(nan.Encode()).find("MissionProgress"), std::string::npos);
    // a byte left over after the last event
    std::vector<uint8_t> longer = body;
    longer.push_back(0);
    EXPECT_NE(Why(Sealed(longer, longer.size())).find("left over"), std::string::npos);
}

TEST(ReplayFileTest, ACompressedPartThatInflatesToOtherThanItStatesIsRefused) {
    const std::vector<uint8_t> body = Body(Sample().Encode());
    // a small file that would inflate to a megabyte: refused after the stated size, never
    // inflated whole
    const std::vector<uint8_t> zeros(Replay::kMaxBytes, 0);
    const std::vector<uint8_t> bomb = Sealed(zeros, 100);
    EXPECT_LT(bomb.size(), 2000u);
    EXPECT_NE(Why(bomb).find("inflates to more"), std::string::npos);
    // a stated size beyond the limit is refused before anything is inflated
    EXPECT_NE(Why(Sealed(body, Replay::kMaxBytes + 1)).find("inflated size"), std::string::npos);
    EXPECT_NE(Why(Sealed(body, body.size() + 1)).find("fewer bytes"), std::string::npos);
    // not a deflate stream at all
    std::vector<uint8_t> garbage = Sealed(body, body.size());
    for (size_t i = 7; i < 20; ++i) garbage[i] = 0xa5;
    Reseal(garbage);
    EXPECT_NE(Why(garbage).find("cannot be inflated"), std::string::npos);
}

// Events that refer back to what was never there: a held pointer, a recent place, a name
// or a value not given before; each refused, none read out of bounds.
TEST(ReplayFileTest, AnEventReferringToWhatCameBeforeItNeedsItToBeThere) {
    Replay r = Sample();
    r.events.clear();
    const std::vector<uint8_t> empty = Body(r.Encode());
    ASSERT_EQ(empty.back(), 0);  // the count of events
    struct Case {
        const char* what;
        uint8_t count;
        std::vector<uint8_t> events;  // each: its byte (kind, frames since, before step), then its values
        const char* why;
    };
    const Case cases[] = {
        {"a release of the second pointer held", 1, {0x12, 2 | (2 << 3)}, "not held"},
        {"a press at the latest place", 1, {0x10, 0 | (3 << 3)}, "no pointer was"},
        {"a key by the first name of the table", 1, {0x13, 1}, "not yet given"},
        {"the wheel at a last value it never had", 1, {0x15, 1, 5, 'w', 'h', 'e', 'e', 'l'}, "not yet given"},
        {"a tilt as the last analogue value", 1, {0x16, 1}, "unknown value"},
        {"a kind the game does not have", 1, {0x1c}, "unknown kind"},
        // a press at x = 0.3 (a float), then its release moved by eighths from there
        {"a move from a place off the grid", 2, {0x10, 0, 1, 0x9a, 0x99, 0x99, 0x3e, 0, 0x12, 6 | (1 << 3), 0, 0},
         "off the grid"},
        {"an event after the run's last frame", 1, {0x7a, 0xff, 0xff, 0x03}, "after the last frame"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> body = empty;
        body.back() = c.count;
        body.insert(body.end(), c.events.begin(), c.events.end());
        EXPECT_NE(Why(Sealed(body, body.size())).find(c.why), std::string::npos) << c.what << ": " << Why(Sealed(body, body.size()));
    }
    // a control's value given once, then the same again, then 128 steps of 1/256 below it
    std::vector<uint8_t> body = empty;
    body.back() = 3;
    const std::vector<uint8_t> three = {0x15, 0, 5, 'w', 'h', 'e', 'e', 'l', 0, 0, 0x80, 0x3f,
                                        0x15, (1 << 2) | 1, 0x15, (1 << 2) | 2, 0xff, 0x01};
    body.insert(body.end(), three.begin(), three.end());
    std::string error;
    const auto back = Replay::Decode(Sealed(body, body.size()), &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->events.size(), 3u);
    EXPECT_EQ(back->events[1].name, "wheel");
    EXPECT_EQ(back->events[1].x, 1.0f);
    EXPECT_EQ(back->events[1].frame, 2);
    EXPECT_EQ(back->events[2].x, 0.5f);
}

// 90 s of the busiest input a player gives, each kept in at most 8 KB: a finger pressing one
// of five controls about every other frame and holding it 1-12 frames while another holds
// the gas; the keys steering left and right in turn (the wheel and the tilt set every frame
// while steering, as the desktop does); a finger or the mouse dragging the wheel a little
// every frame (on whole pixels, as the window hands them to the game); the pad's stick moved
// every frame (in 1/256ths, as the window hands it over, the tilt following it).
Replay Busy(int kind) {
    Replay r = Sample();
    r.frames = 5403;
    r.events = {{1, true, EventKind::Screen, 0, 1280.0f, 720.0f, {}}, {2, true, EventKind::PointerDown, 1001, 1175, 125, {}}};
    std::mt19937 random(7 + kind);
    if (kind == 0) {
        const float x[] = {125, 285, 640, 1020, 900}, y[] = {105, 105, 92.5f, 110, 300};
        std::vector<std::pair<int, int64_t>> held;  // pointer, frame of its release
        std::map<int, int> at;
        for (int64_t f = 3, id = 1002; f < 5400; ++f) {
            for (size_t i = 0; i < held.size();) {
                if (held[i].second != f) {
                    ++i;
                    continue;
                }
                const int k = at[held[i].first];
                r.events.push_back({f, true, EventKind::PointerUp, held[i].first, x[k], y[k], {}});
                held.erase(held.begin() + static_cast<long>(i));
            }
            if (random() % 2) continue;
            const int k = static_cast<int>(random() % 5);
            at[static_cast<int>(id)] = k;
            r.events.push_back({f, true, EventKind::PointerDown, static_cast<int>(id), x[k], y[k], {}});
            held.push_back({static_cast<int>(id++), f + 1 + static_cast<int64_t>(random() % 12)});
        }
    } else if (kind == 1) {
        float wheel = 0.0f, tilt = 0.0f;
        int target = 0;
        for (int64_t f = 3, until = 3; f < 5400; ++f) {
            if (f >= until) target = static_cast<int>(random() % 3) - 1, until = f + 20 + random() % 100;
            const float step = 3.0f / 60.0f;
            wheel = std::fabs(static_cast<float>(target) - wheel) <= step + 1e-6f
                        ? static_cast<float>(target)
                        : wheel + std::copysign(step, static_cast<float>(target) - wheel);
            if (wheel == 0.0f && tilt == 0.0f) continue;
            r.events.push_back({f, false, EventKind::Axis, 0, wheel, 0.0f, "wheel"});
            if (wheel != tilt) r.events.push_back({f, false, EventKind::Tilt, 0, tilt = wheel, 0.0f, {}});
        }
    } else if (kind == 3) {
        std::normal_distribution<float> d(0.0f, 0.05f);
        float stick = 0.0f, tilt = 0.0f;
        for (int64_t f = 3; f < 5400; ++f) {
            stick = std::round(std::clamp(stick + d(random), -1.0f, 1.0f) * 256.0f) / 256.0f;
            r.events.push_back({f, false, EventKind::Axis, 0, stick, 0.0f, "wheel"});
            if (stick != tilt) r.events.push_back({f, false, EventKind::Tilt, 0, tilt = stick, 0.0f, {}});
        }
    } else {
        std::normal_distribution<float> d(0.0f, 3.0f);
        float x = 1100, y = 200;
        r.events.push_back({3, true, EventKind::PointerDown, 1002, x, y, {}});
        for (int64_t f = 4; f < 5400; ++f) {
            x = std::round(x + d(random)), y = std::round(y + 0.3f * d(random));
            r.events.push_back({f, false, EventKind::PointerMove, 1002, x, y, {}});
        }
    }
    return r;
}

TEST(ReplayFileTest, NinetySecondsOfTheBusiestInputFitInEightKilobytes) {
    const char* names[] = {"a press every other frame", "the keys steering", "a finger on the wheel",
                           "the pad's stick moved every frame"};
    for (int kind = 0; kind < 4; ++kind) {
        const Replay r = Busy(kind);
        ASSERT_GT(r.events.size(), 2500u) << names[kind];
        const std::vector<uint8_t> bytes = r.Encode();
        EXPECT_LE(bytes.size(), 8192u) << names[kind];
        std::string error;
        const auto back = Replay::Decode(bytes, &error);
        ASSERT_TRUE(back) << names[kind] << ": " << error;
        EXPECT_EQ(*back, r) << names[kind];
    }
}

// The replays the game wrote before its files were compressed are still read.
TEST(ReplayFileTest, AReplayOfTheFirstFormatIsStillRead) {
    std::string error;
    const auto old = Replay::Load(PARAPAP_SOURCE_DIR "/tests/replay/fixtures/rush-autopilot-20s.ppr", &error);
    ASSERT_TRUE(old) << error;
    EXPECT_EQ(old->mode, 1);
    EXPECT_GT(old->events.size(), 100u);
    const auto again = Replay::Decode(old->Encode(), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(*again, *old);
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
