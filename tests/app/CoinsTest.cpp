// Every coin accounted for, played as a player would: the free gift through the garage and a
// run, the mission prize however the run ends, and a kill at every write of each event that
// pays or spends coins or replaces the record (gift, mission prize, a run's coins and their
// double, share reward, tune, bus, body and upgrades bought, a cloud copy restored),
// followed by restarts; and the same events on a preference file that cannot be written.
#include "GameProcess.h"
#include "common/ServerProcess.h"

#include "progress/UIMenuManager.h"
#include "services/MemoryManager.h"
#include "services/ShareImage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using apptest::GameDirs;
using apptest::Killed;

namespace {

constexpr int kTypicalBalance = 1500 - MemoryManager::kCoinBias;  // typical.wk
constexpr int kGift = 150;                                        // data/menu.json
constexpr int kTuesdayPrize = 500;                                // 80 km
const std::string kTuesday = "2026-03-03T10:00:00";

const fs::path kSaveFixtures = fs::path(PARAPAP_SOURCE_DIR) / "tests" / "services" / "fixtures" / "save";

// A player with a save (typical.wk) who has seen what's new; `extra` adds preferences.
void SetUpPlayer(const GameDirs& g, const nlohmann::json& extra = nlohmann::json::object()) {
    fs::create_directories(g.data());
    fs::create_directories(g.config());
    fs::copy_file(kSaveFixtures / "typical.wk", g.data() / "parapap.wk", fs::copy_options::overwrite_existing);
    nlohmann::json prefs = {{"u1.2.5", "seen"}, {"test01", 0}};
    prefs.update(extra);
    std::ofstream(g.config() / "prefs.json") << prefs.dump();
}

// The same player with kRichBalance coins (typical.json's record, written by the save tool):
// enough for bus 3 (not owned), its SHD body and the upgrades of bus 0.
constexpr int kRichBalance = 16000;
void SetUpRichPlayer(const GameDirs& g, const nlohmann::json& extra = nlohmann::json::object()) {
    SetUpPlayer(g, extra);
    std::ifstream in(kSaveFixtures / "typical.json");
    nlohmann::json desc = nlohmann::json::parse(in);
    desc["record"]["coin"] = kRichBalance + MemoryManager::kCoinBias;
    const fs::path file = g.root() / "rich.json";
    std::ofstream(file) << desc.dump();
    const auto r = g.Tool("encode " + file.string() + " " + (g.data() / "parapap.wk").string());
    ASSERT_EQ(r.code, 0) << r.out << g.Stderr();
}

// What the save file holds (`parapap save show --json`).
nlohmann::json Show(const GameDirs& g) {
    const auto r = g.Tool("show --json");
    EXPECT_EQ(r.code, 0) << r.out << g.Stderr();
    const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();
}
bool Owns(const nlohmann::json& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// Today's mission (Tuesday: 80 km) a few metres short of its target.
nlohmann::json NearlyDoneMission() { return {{"LastMission", "2026-03-03T09:00:00"}, {"MissionProgress", 79.99}}; }

nlohmann::json Prefs(const GameDirs& g) {
    std::ifstream in(g.config() / "prefs.json");
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();
}

std::vector<nlohmann::json> Lines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return lines;
}

testing_common::CommandResult Journey(const GameDirs& g, const std::string& script, const std::string& args,
                                      const std::string& env = "") {
    const std::string path = (g.root() / "journey.txt").string();
    std::ofstream(path) << script;
    return g.Game("--headless --start splash --input " + path + " " + args, env);
}

// A run that drives for ten seconds and is then ended by the game quitting (no game over).
const std::string kShortRun = "--headless --clock " + kTuesday + " --mode rush --autopilot --skip-tutorials --max-seconds 10";

// A rush run whose game over offers the double coins, which the run takes: 122 coins twice.
const std::string kDoubleRun = "--headless --mode rush --autopilot --skip-tutorials --seed 2 --offers accept";
constexpr int kDoubleRunCoins = 122;

}  // namespace

TEST(Coins, TheGiftIsNotTakenAgainAfterARunNorAfterARestart) {
    GameDirs g;  // a fresh installation
    const std::string clock = "--clock " + kTuesday;
    const auto r = Journey(g, R"(0 wait-scene Menu
+0.5 tap whats-new-ok
+0.5 tap gift
+1 tap garage-play
+0 wait-scene Run
+5 tap pause
+0.5 tap pause-garage
+0 wait-scene Menu
+1 tap gift
)",
                           clock);
    EXPECT_EQ(r.code, 1) << "the second tap is refused";
    EXPECT_NE(g.Stderr().find("line 9: tap gift: not interactable"), std::string::npos) << g.Stderr();
    EXPECT_EQ(g.Balance(), kGift);

    // a restart within the three hours, and the garage's very first frame
    for (const char* step : {"+1 tap gift", "+0 tap gift"}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(Journey(g, std::string("0 wait-scene Menu\n") + step + "\n", clock).code, 1);
        EXPECT_NE(g.Stderr().find("not interactable"), std::string::npos) << g.Stderr();
        EXPECT_EQ(g.Balance(), kGift);
    }
    // three hours later it is due again
    EXPECT_EQ(Journey(g, "0 wait-scene Menu\n+1 tap gift\n", "--clock 2026-03-03T13:00:01").code, 0) << g.Stderr();
    EXPECT_EQ(g.Balance(), 2 * kGift);
}

TEST(Coins, AReachedMissionPaysOnceHoweverTheRunEnds) {
    struct Case {
        const char* what;
        std::function<testing_common::CommandResult(const GameDirs&)> play;
        bool gameOver;
    };
    const Case cases[] = {
        {"game over", [](const GameDirs& g) {
             return g.Game("--headless --clock " + kTuesday + " --mode rush --autopilot --skip-tutorials");
         }, true},
        {"left from the pause panel", [](const GameDirs& g) {
             return Journey(g, "0 wait-scene Menu\n+0.5 tap garage-play\n+0 wait-scene Run\n+8 tap pause\n"
                               "+0.5 tap pause-garage\n+0 wait-scene Menu\n",
                            "--clock " + kTuesday + " --autopilot --skip-tutorials --mode rush");
         }, false},
        {"the game quits during the run", [](const GameDirs& g) { return g.Game(kShortRun); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDirs g;
        SetUpPlayer(g, NearlyDoneMission());
        const auto first = c.play(g);
        ASSERT_EQ(first.code, 0) << g.Stderr();
        const auto lines = Lines(first.out);
        ASSERT_GE(lines.size(), 1u) << first.out;
        const nlohmann::json& run = lines[0];
        EXPECT_EQ(run["game_over"], c.gameOver);
        const int runCoins = c.gameOver ? run["money"]["total"].get<int>() : 0;
        EXPECT_EQ(g.Balance(), kTypicalBalance + runCoins + kTuesdayPrize);
        EXPECT_FLOAT_EQ(Prefs(g).value("MissionProgress", 0.0f), 80.0f);

        // restarted, the mission is complete and pays nothing more
        const auto again = g.Game(kShortRun);
        ASSERT_EQ(again.code, 0) << g.Stderr();
        const auto next = Lines(again.out);
        ASSERT_EQ(next.size(), 1u);
        EXPECT_EQ(next[0]["mission"]["complete"], true);
        EXPECT_EQ(next[0]["mission"]["prize_paid"], false);
        EXPECT_EQ(g.Balance(), kTypicalBalance + runCoins + kTuesdayPrize);
    }
}

// Each event is played in a process killed at the n-th time it reaches a write (every n
// until the event no longer gets that far), then the game is started again; the balance
// must then hold the event's coins exactly once, and its marker must be stored.
struct Event {
    const char* what;
    nlohmann::json prefs;
    std::function<testing_common::CommandResult(const GameDirs&, const std::string& env)> play;
    // after the restarts: what the player may hold, and the marker that must be stored
    std::function<void(const GameDirs&)> check;
    bool rich = false;  // the player starts with kRichBalance coins
};

constexpr int kBusPrice = UIMenuManager::kBusPrice, kShdPrice = UIMenuManager::kShdPrice;
constexpr int kTankLevelPrice = 400, kOtherLevelPrice = 300;  // the first level, data/balancing.json

// The upgrade levels of every bus as typical.json holds them.
nlohmann::json TypicalLevels() {
    std::ifstream in(kSaveFixtures / "typical.json");
    const nlohmann::json desc = nlohmann::json::parse(in);
    nlohmann::json levels = nlohmann::json::array();
    int bus = 0;
    for (const auto& l : desc["record"]["busStats"])
        levels.push_back({{"bus", bus++}, {"str", l["str"]}, {"spd", l["spd"]}, {"hnd", l["hnd"]}, {"brk", l["brk"]}});
    return levels;
}

// The game's service for the cloud copy, started once for this test program, with one
// player whose stored copy holds 5000 coins and one horn tune more than typical.wk.
const std::string kCloudEmail = "rider@example.com";
constexpr int kCloudBalance = 5000;
struct Cloud {
    testing_common::ServerProcess server;
    std::string token;
};
Cloud& TheCloud() {
    // stopped when this test program ends
    static const std::unique_ptr<Cloud> cloud = [] {
        auto c = std::make_unique<Cloud>();
        httplib::Client client = c->server.Client();
        const auto [status, body] = testing_common::PostForm(
            client, "/accounts/register", {{"email", kCloudEmail}, {"password", "correct horse"}});
        EXPECT_EQ(status, 200) << body;
        c->token = nlohmann::json::parse(body, nullptr, false).value("token", std::string());
        std::ifstream in(kSaveFixtures / "typical.json");
        nlohmann::ordered_json record = nlohmann::ordered_json::parse(in)["record"];
        record["coin"] = kCloudBalance + MemoryManager::kCoinBias;
        record["klaksonUnlocked"][1] = true;
        const auto upload = testing_common::PostForm(
            client, "/cloud/upload", {{"email", kCloudEmail}, {"data", record.dump()}, {"token", c->token}});
        EXPECT_EQ(upload.first, 200) << upload.second;
        return c;
    }();
    return *cloud;
}

// The player of SetUpPlayer, signed in earlier on this device (the kept sign-in), restores
// the cloud copy: the cloud screen, CHECK CLOUD, RESTORE, and back in the garage. The
// service's replies (the kept sign-in, then the copy) come in while the garage plays on.
// A headless garage plays half an hour in a fraction of a second, so each wait is 1700 s
// of game time (both within the hour a scene may take), and a run whose reply came later
// still is played again.
testing_common::CommandResult RestoreFromTheCloud(const GameDirs& g, const std::string& env) {
    Cloud& cloud = TheCloud();
    std::ofstream(g.config() / "service-token.json")
        << nlohmann::json{{"server", cloud.server.url()}, {"email", kCloudEmail}, {"token", cloud.token}}.dump();
    const std::string script = "0 wait-scene Menu\n+1700 tap services-cloud\n+0.5 tap cloud-check\n+1700 tap cloud-restore\n"
                               "+0 wait-scene Start\n+0 wait-scene Menu\n+0.5 tap garage-next\n";
    testing_common::CommandResult r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = Journey(g, script, "--server " + cloud.server.url(), env);
        const std::string err = g.Stderr();
        const bool late = err.find("tap cloud-restore: not interactable") != std::string::npos ||  // no copy yet
                          err.find("tap cloud-restore: not active") != std::string::npos;  // not signed in yet
        if (r.code != 1 || !late) break;
    }
    return r;
}

const std::vector<Event>& Events() {
    static const std::string giftScript = "0 wait-scene Menu\n+0.5 tap gift\n+0.5 tap garage-next\n";
    static const std::vector<Event> events = {
        {"the free gift", nlohmann::json::object(),
         [](const GameDirs& g, const std::string& env) { return Journey(g, giftScript, "--clock " + kTuesday, env); },
         [](const GameDirs& g) {
             // the gift is taken if it is still due, and never twice
             for (int start = 0; start < 2; ++start) {
                 const auto r = Journey(g, "0 wait-scene Menu\n+0.5 tap gift\n", "--clock " + kTuesday);
                 if (start == 1) {
                     EXPECT_EQ(r.code, 1) << "resting after it was paid";
                 }
             }
             EXPECT_EQ(g.Balance(), kTypicalBalance + kGift);
             EXPECT_TRUE(Prefs(g).contains("FreeGift"));
         }},
        {"the mission prize", NearlyDoneMission(),
         [](const GameDirs& g, const std::string& env) { return g.Game(kShortRun, env); },
         [](const GameDirs& g) {
             for (int start = 0; start < 2; ++start) ASSERT_EQ(g.Game(kShortRun).code, 0) << g.Stderr();
             EXPECT_EQ(g.Balance(), kTypicalBalance + kTuesdayPrize);
             EXPECT_FLOAT_EQ(Prefs(g).value("MissionProgress", 0.0f), 80.0f);
         }},
        {"the double-coin credit", {{"DoubleOffer", 1}, {"Rate", 9}},
         [](const GameDirs& g, const std::string& env) { return g.Game(kDoubleRun, env); },
         [](const GameDirs& g) {
             ASSERT_EQ(g.Game().code, 0) << g.Stderr();
             const int b = g.Balance();  // the run's coins and their double are each saved or not
             EXPECT_TRUE(b == kTypicalBalance || b == kTypicalBalance + kDoubleRunCoins ||
                         b == kTypicalBalance + 2 * kDoubleRunCoins)
                 << b;
         }},
        {"a horn tune bought and chosen", nlohmann::json::object(),
         [](const GameDirs& g, const std::string& env) {
             return Journey(g, "0 wait-scene Menu\n+0.5 tap tune-2-lock\n+0.3 tap tune-buy\n+0.5 tap garage-next\n", "",
                            env);
         },
         [](const GameDirs& g) {
             ASSERT_EQ(g.Game().code, 0) << g.Stderr();
             const auto show = g.Tool("show --json");
             const auto owned = nlohmann::json::parse(show.out)["hornTunesOwned"];
             const bool bought = std::find(owned.begin(), owned.end(), 1) != owned.end();
             EXPECT_EQ(g.Balance(), bought ? kTypicalBalance - 300 : kTypicalBalance) << "paid once or not at all";
             if (Prefs(g).value("ParapapID", 0) == 1) {
                 EXPECT_TRUE(bought) << "the choice never points at a tune not paid for";
             }
         }},
        {"bus 3 and its SHD body bought", nlohmann::json::object(),
         [](const GameDirs& g, const std::string& env) {
             return Journey(g,
                            "0 wait-scene Menu\n+0.5 tap garage-next\n+0.3 tap garage-next\n+0.3 tap garage-next\n"
                            "+0.3 tap bus-buy\n+0.3 tap bus-buy-confirm\n+0.3 tap body-toggle\n+0.3 tap body-buy\n"
                            "+0.3 tap body-buy-confirm\n+0.5 tap garage-prev\n",
                            "", env);
         },
         [](const GameDirs& g) {
             ASSERT_EQ(g.Game().code, 0) << g.Stderr();
             const nlohmann::json s = Show(g);
             const bool bus = Owns(s["busesOwned"], 3), body = Owns(s["bodiesOwned"], 3);
             EXPECT_EQ(s["balance"], kRichBalance - (bus ? kBusPrice : 0) - (body ? kShdPrice : 0)) << s.dump();
             EXPECT_TRUE(bus || !body) << "a body is sold only for a bus the player owns";
             // typical.wk owns 9 buses and 4 bodies: nothing else came or went
             EXPECT_EQ(s["busesOwned"].size(), 9u + (bus ? 1 : 0)) << s.dump();
             EXPECT_EQ(s["bodiesOwned"].size(), 4u + (body ? 1 : 0)) << s.dump();
         },
         true},
        {"the four upgrades of bus 0 bought", nlohmann::json::object(),
         [](const GameDirs& g, const std::string& env) {
             return Journey(g,
                            "0 wait-scene Menu\n+0.5 tap upgrade-str\n+0.3 tap upgrade-confirm\n"
                            "+0.3 tap upgrade-spd\n+0.3 tap upgrade-confirm\n+0.3 tap upgrade-hnd\n"
                            "+0.3 tap upgrade-confirm\n+0.3 tap upgrade-brk\n+0.3 tap upgrade-confirm\n"
                            "+0.5 tap garage-next\n",
                            "", env);
         },
         [](const GameDirs& g) {
             ASSERT_EQ(g.Game().code, 0) << g.Stderr();
             const nlohmann::json s = Show(g);
             nlohmann::json levels = s["levels"];
             ASSERT_EQ(levels.size(), 12u) << s.dump();
             const nlohmann::json bus0 = levels[0];
             int spent = 0;
             for (const char* stat : {"str", "spd", "hnd", "brk"}) {
                 const int level = bus0[stat].get<int>();
                 EXPECT_TRUE(level == 0 || level == 1) << stat << " " << level;
                 spent += level * (std::string(stat) == "str" ? kTankLevelPrice : kOtherLevelPrice);
             }
             EXPECT_EQ(s["balance"], kRichBalance - spent) << "each level paid once, and only a level bought";
             levels.erase(0);
             nlohmann::json others = TypicalLevels();
             others.erase(0);
             EXPECT_EQ(levels, others) << "the other buses keep their levels";
         },
         true},
        {"a cloud copy restored", nlohmann::json::object(), RestoreFromTheCloud,
         [](const GameDirs& g) {
             ASSERT_EQ(g.Game().code, 0) << g.Stderr();
             const nlohmann::json s = Show(g);
             const bool restored = s["balance"] == kCloudBalance;
             EXPECT_TRUE(restored || s["balance"] == kTypicalBalance) << s.dump();
             EXPECT_EQ(Owns(s["hornTunesOwned"], 1), restored) << "the whole copy or none of it: " << s.dump();
             EXPECT_EQ(s["busesOwned"].size(), 9u) << s.dump();
             EXPECT_EQ(s["levels"], TypicalLevels());
         }},
    };
    return events;
}

class KillTrial : public ::testing::TestWithParam<int> {};

TEST_P(KillTrial, AKillAtAnyWriteOfTheEventThenRestartsPaysItExactlyOnce) {
    const Event& e = Events()[static_cast<size_t>(GetParam())];
    const char* points[] = {"parapap.wk.bak:written", "parapap.wk.bak:renamed", "parapap.wk:written",
                            "parapap.wk:renamed", "prefs.json:written", "prefs.json:renamed"};
    {
        SCOPED_TRACE(e.what);
        for (const char* point : points) {
            int kills = 0;
            bool passed = false;  // a run got past every reach of the point
            for (int n = 1; n <= 60 && !passed; ++n) {
                const std::string at = std::string(point) + "#" + std::to_string(n);
                SCOPED_TRACE(at);
                GameDirs g;
                if (e.rich) SetUpRichPlayer(g, e.prefs);
                else SetUpPlayer(g, e.prefs);
                const auto r = e.play(g, "PARAPAP_KILL_AT=" + at);
                if (!Killed(r)) {
                    EXPECT_EQ(r.code, 0) << g.Stderr();
                    passed = true;  // the event reaches this write fewer than n times
                    continue;
                }
                ++kills;
                e.check(g);
                EXPECT_FALSE(Prefs(g).contains(MemoryManager::kPendingKey)) << "settled";
            }
            EXPECT_GT(kills, 0) << point << " is a write of the event";
            EXPECT_TRUE(passed) << "a kill at each of the " << kills << " reaches of " << point;
        }
    }
}

static std::string EventName(const ::testing::TestParamInfo<int>& i) {
    static const char* const names[] = {"Gift", "MissionPrize", "DoubleCoins", "TunePurchase", "BusAndBodyPurchase",
                                        "Upgrades",     "CloudRestore"};
    return names[i.param];
}
INSTANTIATE_TEST_SUITE_P(Coins, KillTrial, ::testing::Range(0, 7), EventName);

// A gift whose coins never reached the save (the game was killed at the gift's save) is
// paid at the next start. That start may be killed too, at any of its writes: the start
// after it still pays the gift once, and only once.
TEST(Coins, AKillWhileAnUnsavedGiftIsPaidAtTheNextStartStillPaysItOnce) {
    GameDirs killed;
    SetUpPlayer(killed);
    ASSERT_TRUE(Killed(Journey(killed, "0 wait-scene Menu\n+0.5 tap gift\n", "--clock " + kTuesday,
                               "PARAPAP_KILL_AT=parapap.wk.bak:written#1")));
    ASSERT_TRUE(Prefs(killed).contains(MemoryManager::kPendingKey)) << "the gift's note is stored, its coins are not";
    ASSERT_EQ(Show(killed)["balance"], kTypicalBalance);
    const char* points[] = {"parapap.wk.bak:written", "parapap.wk.bak:renamed", "parapap.wk:written",
                            "parapap.wk:renamed", "prefs.json:written", "prefs.json:renamed"};
    for (const char* point : points) {
        bool passed = false;
        for (int n = 1; n <= 20 && !passed; ++n) {
            const std::string at = std::string(point) + "#" + std::to_string(n);
            SCOPED_TRACE(at);
            GameDirs g;
            fs::copy(killed.data(), g.data(), fs::copy_options::recursive);
            fs::copy(killed.config(), g.config(), fs::copy_options::recursive);
            const auto r = g.Game("--headless --frames 10", "PARAPAP_KILL_AT=" + at);
            passed = !Killed(r);
            ASSERT_EQ(g.Game().code, 0) << g.Stderr();
            EXPECT_EQ(g.Balance(), kTypicalBalance + kGift);
            EXPECT_FALSE(Prefs(g).contains(MemoryManager::kPendingKey)) << "settled";
        }
        EXPECT_TRUE(passed) << point;
    }
}

// The share reward. The share button sits on the game-over card and a share needs a screen
// to read, so the share is played in a small window on a private X server (xvfb-run), with a
// stand-in for the desktop's picture viewer. The run drives into the oncoming lane of the
// two-way road and is over after about 11 s (no advert: no revive); the share is tapped at 14 s.
const std::string kShareScript = "0 hold gas\n2 hold right\n2.4 release right\n14 tap ShareButton\n";
const std::string kShareArgs = "--mode two-way --skip-tutorials --ads never --clock " + kTuesday;

testing_common::CommandResult ShareRun(const GameDirs& g, bool window, const std::string& env = "") {
    const fs::path script = g.root() / "share.txt";
    if (!fs::exists(script)) std::ofstream(script) << kShareScript;
    if (!window) return g.Game("--headless --input " + script.string() + " " + kShareArgs, env);
    const fs::path bin = g.root() / "bin";
    if (!fs::exists(bin / "xdg-open")) {
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    }
    // LP_NUM_THREADS=0: the software renderer draws these small frames fastest on the calling thread
    return g.Game("--screenshot " + (g.root() / "last.png").string() + " --frames 900 --width 320 --height 180 --input " +
                      script.string() + " " + kShareArgs,
                  "ASAN_OPTIONS=detect_leaks=0 LP_NUM_THREADS=0 PATH=" + bin.string() + ":$PATH " + env +
                      " xvfb-run -a -s '-screen 0 640x480x24'");
}

// The share's picture in the data directory: the share has begun (it is written before the reward).
bool SharePictureSaved(const GameDirs& g) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(g.data(), ec))
        if (e.path().extension() == ".png") return true;
    return false;
}

// How many times the headless journey of the share reaches `point`: the same game up to the
// share, whose tap finds no screen there and writes nothing. Searched by kills: doubling, then halving.
int HeadlessReaches(const char* point) {
    auto reached = [point](int n) {
        GameDirs g;
        SetUpPlayer(g);
        return Killed(ShareRun(g, false, "PARAPAP_KILL_AT=" + std::string(point) + "#" + std::to_string(n)));
    };
    int low = 0, high = 1;  // reached `low` times, not `high` times
    while (reached(high)) {
        low = high;
        high *= 2;
        if (high > 256) return -1;
    }
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (reached(mid) ? low : high) = mid;
    }
    return low;
}

class ShareKillTrial : public ::testing::TestWithParam<const char*> {};

// A kill at each write of the share, then a restart: the 100 coins are paid exactly once
// with the count of rewarded shares, or neither is stored. The kills start at the first
// reach of the write point that the headless journey does not make (a game over and its
// writes are the double-coin trial's), and go on until the run is no longer killed.
TEST_P(ShareKillTrial, AKillAtAnyWriteOfTheShareRewardThenARestartPaysItExactlyOnce) {
    if (testing_common::RunCommand("which xvfb-run >/dev/null").code != 0) GTEST_SKIP() << "no xvfb-run here";
    const char* point = GetParam();
    int runCoins = 0;
    {
        GameDirs g;
        SetUpPlayer(g);
        const auto r = ShareRun(g, false);
        ASSERT_EQ(r.code, 0) << g.Stderr();
        const auto lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << r.out;
        ASSERT_EQ(lines[0]["game_over"], true) << r.out;
        ASSERT_LT(lines[0]["seconds_played"].get<double>(), 13.0) << "the share is tapped at 14 s";
        runCoins = lines[0]["money"]["total"].get<int>();
    }
    const int before = HeadlessReaches(point);
    ASSERT_GE(before, 0) << point;
    int kills = 0, inTheShare = 0;
    for (int n = before + 1; n <= before + 6; ++n) {
        const std::string at = std::string(point) + "#" + std::to_string(n);
        SCOPED_TRACE(at);
        GameDirs g;
        SetUpPlayer(g);
        const auto r = ShareRun(g, true, "PARAPAP_KILL_AT=" + at);
        if (!Killed(r)) {
            ASSERT_EQ(r.code, 0) << g.Stderr();
            if (n == before + 1) {
                // not one write of the share reached this point: the share must have paid
                EXPECT_EQ(g.Balance(), kTypicalBalance + runCoins + ShareImage::kReward) << g.Stderr();
            }
            break;
        }
        ++kills;
        if (SharePictureSaved(g)) ++inTheShare;
        ASSERT_EQ(g.Game().code, 0) << g.Stderr();
        const int paid = g.Balance() - kTypicalBalance - runCoins;
        EXPECT_TRUE(paid == 0 || paid == ShareImage::kReward) << paid;
        const nlohmann::json prefs = Prefs(g);
        EXPECT_EQ(prefs.value(ShareImage::kCountKey, ShareImage::kRewardedShares),
                  paid ? ShareImage::kRewardedShares - 1 : ShareImage::kRewardedShares)
            << "the count of rewarded shares goes with the coins";
        EXPECT_FALSE(prefs.contains(MemoryManager::kPendingKey)) << "settled";
    }
    EXPECT_GT(inTheShare, 0) << point << " is a write of the share, and a kill came there";
    EXPECT_LT(kills, 6) << "the share reaches " << point << " only a few times";
}

INSTANTIATE_TEST_SUITE_P(Coins, ShareKillTrial,
                         ::testing::Values("parapap.wk.bak:written", "parapap.wk.bak:renamed", "parapap.wk:written",
                                           "parapap.wk:renamed", "prefs.json:written", "prefs.json:renamed"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string name;
                             for (const char* c = i.param; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The preference file cannot be written (its directory's place is taken by a file, so
// nothing is stored and what's new shows at every start): the gift pays nothing, every time.
TEST(Coins, AnUnwritablePreferenceFileNeverPaysTheGiftTwice) {
    GameDirs g;
    SetUpPlayer(g);
    fs::remove_all(g.config());
    std::ofstream(g.config()) << "not a directory";
    for (int start = 0; start < 3; ++start) {
        const auto r = Journey(g, "0 wait-scene Menu\n+0.5 tap whats-new-ok\n+0.5 tap gift\n+0.5 tap garage-next\n",
                               "--clock " + kTuesday);
        EXPECT_EQ(r.code, 0) << g.Stderr();
        EXPECT_NE(g.Stderr().find("gift: not paid"), std::string::npos) << g.Stderr();
        EXPECT_EQ(g.Balance(), kTypicalBalance) << "start " << start;
    }
}

// The game on a preference file it can read but not write: its folder is mounted read-only
// in a mount namespace of the game's own (empty when this machine allows none).
std::string ReadOnlyConfig(const GameDirs& g) {
    if (testing_common::RunCommand("unshare -r -m true 2>&1").code != 0) return "";
    const std::string dir = g.config().string();
    return "unshare -r -m sh -c 'mount --bind " + dir + " " + dir + " && mount -o remount,bind,ro " + dir + " " + dir +
           " && exec \"$0\" \"$@\"'";
}

// Every event that pays with a marker in the preference file, or stores a choice there,
// played where that file cannot be written, then started again: a reward is paid only once
// its marker can be stored (and then once), a purchase is paid once and owned.
TEST(Coins, AReadOnlyPreferenceFileNeitherCreatesNorLosesACoin) {
    struct Case {
        const char* what;
        std::function<void(const GameDirs&)> setUp;
        std::function<testing_common::CommandResult(const GameDirs&, const std::string& readOnly)> play;
        std::function<void(const GameDirs&, const std::string& readOnly)> check;
    };
    const Case cases[] = {
        {"the mission prize", [](const GameDirs& g) { SetUpPlayer(g, NearlyDoneMission()); },
         [](const GameDirs& g, const std::string& ro) { return g.Game(kShortRun, ro); },
         [](const GameDirs& g, const std::string& ro) {
             EXPECT_NE(g.Stderr().find("mission prize: not paid"), std::string::npos) << g.Stderr();
             ASSERT_EQ(g.Game(kShortRun, ro).code, 0) << g.Stderr();
             EXPECT_EQ(g.Balance(), kTypicalBalance) << "not paid while its marker cannot be stored";
             ASSERT_EQ(g.Game(kShortRun).code, 0) << g.Stderr();
             EXPECT_EQ(g.Balance(), kTypicalBalance + kTuesdayPrize) << "the mission stayed open: paid once now";
             ASSERT_EQ(g.Game(kShortRun).code, 0) << g.Stderr();
             EXPECT_EQ(g.Balance(), kTypicalBalance + kTuesdayPrize);
         }},
        {"the share reward", [](const GameDirs& g) { SetUpPlayer(g); },
         [](const GameDirs& g, const std::string& ro) { return ShareRun(g, true, ro); },
         [](const GameDirs& g, const std::string& ro) {
             EXPECT_NE(g.Stderr().find("share reward: not paid"), std::string::npos) << g.Stderr();
             const int afterRun = g.Balance();
             EXPECT_GT(afterRun, kTypicalBalance) << "the run's coins are saved";
             ASSERT_EQ(g.Game("--headless --frames 10", ro).code, 0) << g.Stderr();
             EXPECT_EQ(g.Balance(), afterRun) << "nothing paid at the next start";
         }},
        {"a run's coins and their double at game over",
         [](const GameDirs& g) { SetUpPlayer(g, {{"DoubleOffer", 1}, {"Rate", 9}}); },
         [](const GameDirs& g, const std::string& ro) { return g.Game(kDoubleRun, ro); },
         [](const GameDirs& g, const std::string& ro) {
             EXPECT_EQ(g.Balance(), kTypicalBalance + 2 * kDoubleRunCoins);
             // the offer's count stays as it is on disk, so the next run is offered the double again
             ASSERT_EQ(g.Game(kDoubleRun, ro).code, 0) << g.Stderr();
             EXPECT_EQ(g.Balance(), kTypicalBalance + 4 * kDoubleRunCoins) << "each run's coins twice, no more";
         }},
        {"a horn tune bought and chosen", [](const GameDirs& g) { SetUpPlayer(g); },
         [](const GameDirs& g, const std::string& ro) {
             return Journey(g, "0 wait-scene Menu\n+0.5 tap tune-2-lock\n+0.3 tap tune-buy\n", "", ro);
         },
         [](const GameDirs& g, const std::string& ro) {
             ASSERT_EQ(g.Game("--headless --frames 10", ro).code, 0) << g.Stderr();
             const nlohmann::json s = Show(g);
             EXPECT_TRUE(Owns(s["hornTunesOwned"], 1)) << s.dump();
             EXPECT_EQ(s["balance"], kTypicalBalance - UIMenuManager::kParapapPrice) << "paid once";
         }},
        {"bus 3 and its SHD body bought", [](const GameDirs& g) { SetUpRichPlayer(g); },
         [](const GameDirs& g, const std::string& ro) {
             return Journey(g,
                            "0 wait-scene Menu\n+0.5 tap garage-next\n+0.3 tap garage-next\n+0.3 tap garage-next\n"
                            "+0.3 tap bus-buy\n+0.3 tap bus-buy-confirm\n+0.3 tap body-toggle\n+0.3 tap body-buy\n"
                            "+0.3 tap body-buy-confirm\n",
                            "", ro);
         },
         [](const GameDirs& g, const std::string& ro) {
             ASSERT_EQ(g.Game("--headless --frames 10", ro).code, 0) << g.Stderr();
             const nlohmann::json s = Show(g);
             EXPECT_TRUE(Owns(s["busesOwned"], 3) && Owns(s["bodiesOwned"], 3)) << s.dump();
             EXPECT_EQ(s["balance"], kRichBalance - kBusPrice - kShdPrice) << "paid once";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDirs g;
        c.setUp(g);
        const std::string ro = ReadOnlyConfig(g);
        if (ro.empty()) GTEST_SKIP() << "this machine gives no private mount to make read-only";
        const std::string prefsBefore = testcommon::ReadText(g.config() / "prefs.json");
        const auto r = c.play(g, ro);
        ASSERT_EQ(r.code, 0) << g.Stderr();
        EXPECT_EQ(testcommon::ReadText(g.config() / "prefs.json"), prefsBefore) << "the file was not written";
        c.check(g, ro);
    }
}

// typical.wk owns bus 0 (all levels 0) and not bus 3 (fuel tank level 3): the run draws
// bus 0 for both choices, and drives it.
TEST(Coins, TheRunDrivesTheBusItDraws) {
    std::vector<double> health;
    for (const int bus : {0, 3}) {
        SCOPED_TRACE(bus);
        GameDirs g;
        SetUpPlayer(g, {{"Bus", bus}});
        const std::string trace = (g.root() / "trace.jsonl").string();
        ASSERT_EQ(g.Game("--headless --mode rush --skip-tutorials --frames 5 --trace " + trace).code, 0) << g.Stderr();
        std::ifstream in(trace);
        std::string first;
        ASSERT_TRUE(std::getline(in, first));
        health.push_back(nlohmann::json::parse(first)["max_health"].get<double>());
        EXPECT_EQ(Prefs(g).value("Bus", -1), bus) << "the choice stays";
    }
    EXPECT_EQ(health[0], health[1]);
}

// A data directory on a full disk (a small file system of its own, filled up): the run plays,
// says in its summary that its coins are not saved and exits with 4; the old save and its
// backup stay as they were.
TEST(Coins, AHeadlessRunWhoseSaveCannotBeWrittenSaysSoAndFails) {
    GameDirs g;
    SetUpPlayer(g);
    const fs::path data = g.data();
    fs::copy_file(data / "parapap.wk", g.root() / "before.wk");
    const std::string script = (g.root() / "full.sh").string();
    std::ofstream(script) << "mount -t tmpfs -o size=64k tmpfs " << data << " || exit 99\n"
                          << "cp " << (g.root() / "before.wk") << " " << data / "parapap.wk" << "\n"
                          << "cp " << (g.root() / "before.wk") << " " << data / "parapap.wk.bak" << "\n"
                          << "head -c 200k /dev/zero > " << data / "filler" << " 2>/dev/null\n"
                          << testing_common::GameBinary()
                          << " --headless --mode rush --autopilot --skip-tutorials --seed 2 --data-dir " << data
                          << " --config-dir " << g.config() << " 2>" << g.stderrFile() << "\n"
                          << "code=$?\n"
                          << "cmp " << data / "parapap.wk" << " " << (g.root() / "before.wk") << " || exit 98\n"
                          << "cmp " << data / "parapap.wk.bak" << " " << (g.root() / "before.wk") << " || exit 97\n"
                          << "exit $code\n";
    if (testing_common::RunCommand("unshare -r -m true 2>&1").code != 0)
        GTEST_SKIP() << "this machine gives no private file system to fill";
    const auto r = testing_common::RunCommand("unshare -r -m sh " + script);
    if (r.code == 99) GTEST_SKIP() << "no small file system to mount here: " << r.out;
    EXPECT_EQ(r.code, 4) << r.out << g.Stderr();
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0]["game_over"], true);
    EXPECT_GT(lines[0]["money"]["total"].get<int>(), 0);
    const std::string error = lines[0].value("save_error", "");
    EXPECT_NE(error.find("parapap.wk"), std::string::npos) << lines[0].dump();
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_NE(g.Stderr().find("the save file could not be written"), std::string::npos) << g.Stderr();
}

// The garage's first frame after a run: the lock of the tune everyone owns takes no tap, so
// nothing can sell it again.
TEST(Coins, AnOwnedTuneIsNotSoldOnTheGaragesFirstFrameAfterARun) {
    GameDirs g;
    SetUpPlayer(g);
    const auto r = Journey(g, "0 wait-scene Menu\n+0.5 tap garage-play\n+0 wait-scene Run\n+3 tap pause\n"
                              "+0.5 tap pause-garage\n+0 wait-scene Menu\n+0 tap tune-1-lock\n+0.1 tap tune-buy\n",
                           "--skip-tutorials --mode rush");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(g.Stderr().find("line 7: tap tune-1-lock: not active"), std::string::npos) << g.Stderr();
    EXPECT_EQ(g.Balance(), kTypicalBalance);
}
