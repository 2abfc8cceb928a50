// The player's coins across what a hostile or unlucky machine does to the game's files:
// starts killed at each step, damaged, missing and unwritable preferences, a damaged save
// with a good backup, FIFOs where files belong, and several games at once.
#include "GameProcess.h"

#include "host/Files.h"
#include "services/MemoryManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <vector>

namespace fs = std::filesystem;
using apptest::GameDirs;
using apptest::Killed;

namespace {

fs::path Fixture(const std::string& name) {
    return fs::path(PARAPAP_SOURCE_DIR) / "tests" / "services" / "fixtures" / "save" / name;
}
// typical.wk holds a stored coin of 1500
const int kTypicalBalance = 1500 - MemoryManager::kCoinBias;

void PutSave(const GameDirs& g, const std::string& fixture, const std::string& as = "parapap.wk") {
    fs::create_directories(g.data());
    fs::copy_file(Fixture(fixture), g.data() / as, fs::copy_options::overwrite_existing);
}

std::vector<std::string> TempFiles(const fs::path& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().filename());
    return found;
}

}  // namespace

// Every step of a first start where a kill could leave half a state behind; the n-th time a
// step is reached is its own case, until the start no longer reaches it.
TEST(DataSafety, AKillAtAnyStepOfTheFirstStartPaysTheStartCreditOnce) {
    const char* points[] = {"parapap.wk:written", "parapap.wk:renamed", "start-credit:saved", "prefs.json:written",
                            "prefs.json:renamed"};
    for (const char* point : points) {
        int kills = 0;
        for (int n = 1; n <= 6; ++n) {
            const std::string at = std::string(point) + "#" + std::to_string(n);
            SCOPED_TRACE(at);
            GameDirs g;
            const auto first = g.Game("--headless --frames 10", "PARAPAP_KILL_AT=" + at);
            if (!Killed(first)) {
                EXPECT_EQ(first.code, 0) << g.Stderr();
                break;  // the start reaches this step fewer than n times
            }
            ++kills;
            for (int start = 0; start < 2; ++start) ASSERT_EQ(g.Game().code, 0) << g.Stderr();
            EXPECT_EQ(g.Balance(), 0) << "a new player's balance is 0 after any number of starts";
        }
        EXPECT_GT(kills, 0) << point << " is a step of every first start";
    }
}

TEST(DataSafety, LostDamagedOrUnwritablePreferencesNeverPayTheCreditAgain) {
    struct Case {
        const char* what;
        void (*spoil)(const GameDirs&);  // before every start
    };
    const Case cases[] = {
        {"missing", [](const GameDirs& g) { fs::remove_all(g.config()); }},
        {"damaged", [](const GameDirs& g) {
             fs::create_directories(g.config());
             std::ofstream(g.config() / "prefs.json") << "{\"test01\": 0, \"Mode\"";
         }},
        {"config location is a file", [](const GameDirs& g) {
             fs::remove_all(g.config());
             std::ofstream(g.config()) << "not a directory";
         }},
        {"prefs.json is a directory", [](const GameDirs& g) {
             fs::remove(g.config() / "prefs.json");  // (the last start wrote a good one)
             fs::create_directories(g.config() / "prefs.json" / "x");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // a player with a save, and a new player
        for (const bool newPlayer : {false, true}) {
            GameDirs g;
            if (!newPlayer) PutSave(g, "typical.wk");
            for (int start = 0; start < 3; ++start) {
                c.spoil(g);
                const auto r = g.Game();
                ASSERT_EQ(r.code, 0) << g.Stderr();
                EXPECT_EQ(g.Balance(), newPlayer ? 0 : kTypicalBalance) << "start " << start;
            }
        }
    }
}

// Also when the start that finds the damage is killed while it puts the backup back.
TEST(DataSafety, ADamagedSaveWithAGoodBackupKeepsTheBackupsBalanceOverRestarts) {
    for (const char* killAt : {"", "save:moved-aside", "parapap.wk:written", "parapap.wk:renamed"}) {
        SCOPED_TRACE(*killAt ? killAt : "no kill");
        GameDirs g;
        PutSave(g, "typical.wk", "parapap.wk.bak");
        std::ofstream(g.data() / "parapap.wk") << "this is no save file";
        if (*killAt) {
            ASSERT_TRUE(Killed(g.Game("--headless --frames 10", std::string("PARAPAP_KILL_AT=") + killAt)));
        }
        for (int start = 0; start < 3; ++start) {
            ASSERT_EQ(g.Game().code, 0) << g.Stderr();
            EXPECT_EQ(g.Balance(), kTypicalBalance) << "start " << start;
        }
        EXPECT_EQ(g.Tool("check " + (g.data() / "parapap.wk.bak").string()).code, 0);
    }
}

TEST(DataSafety, AFifoInPlaceOfAFileGivesAClearMessageAtOnce) {
    struct Case {
        const char* what;
        const char* file;  // in the data or the config directory
        bool data;
    };
    const Case cases[] = {{"save file", "parapap.wk", true}, {"backup", "parapap.wk.bak", true},
                          {"preferences", "prefs.json", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDirs g;
        const fs::path dir = c.data ? g.data() : g.config();
        fs::create_directories(dir);
        if (std::string(c.file) == "parapap.wk.bak") PutSave(g, "typical.wk");
        const fs::path fifo = dir / c.file;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

        if (c.data) {
            const auto start = std::chrono::steady_clock::now();
            const auto check = g.Tool("check " + fifo.string());
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "it did not wait";
            EXPECT_EQ(check.code, 1);
            EXPECT_NE(g.Stderr().find("not a regular file"), std::string::npos) << g.Stderr();
        }
        const auto r = g.Game("--headless --frames 10", "", 30);
        ASSERT_EQ(r.code, 0) << "the start must not hang on a FIFO: " << g.Stderr();
        if (std::string(c.file) != "parapap.wk.bak") {
            EXPECT_NE(g.Stderr().find("not a regular file"), std::string::npos) << g.Stderr();
        }
        EXPECT_EQ(g.Balance(), std::string(c.file) == "parapap.wk.bak" ? kTypicalBalance : 0);
    }
}

TEST(DataSafety, EightGamesAtOnceOnOneDataDirectoryLeaveAGoodSave) {
    GameDirs g;
    std::vector<std::future<testing_common::CommandResult>> runs;
    for (int i = 0; i < 8; ++i)
        runs.push_back(std::async(std::launch::async, [&g, i] {
            return testing_common::RunCommand(apptest::GameBinary() + " --headless --frames 10 --seed " +
                                              std::to_string(i + 1) + " --data-dir " + g.data().string() +
                                              " --config-dir " + g.config().string() + " 2>/dev/null");
        }));
    for (auto& r : runs) EXPECT_EQ(r.get().code, 0) << "a second headless game waits for the first";
    EXPECT_EQ(g.Tool("check " + (g.data() / "parapap.wk").string()).code, 0) << g.Stderr();
    EXPECT_EQ(g.Balance(), 0);
    EXPECT_EQ(TempFiles(g.data()), std::vector<std::string>{});
    EXPECT_EQ(TempFiles(g.config()), std::vector<std::string>{});
}

TEST(DataSafety, AGameThatFindsItsDataDirectoryTakenSaysSo) {
    GameDirs g;
    host::DirLock other;  // another game holds the directory
    ASSERT_EQ(other.TryAcquire(g.data()), host::DirLock::Result::Acquired);

    // a window refuses at once, before it opens; a headless run waits as long as it is told
    for (const char* args : {"--frames 1", "--headless --frames 10 --wait-for-data-dir 0.3"}) {
        SCOPED_TRACE(args);
        const auto r = g.Game(args, "", 30);
        EXPECT_EQ(r.code, 3);
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(g.Stderr().find("another Parapap game is using the data directory"), std::string::npos)
            << g.Stderr();
    }
    EXPECT_FALSE(fs::exists(g.data() / "parapap.wk"));

    // once the other game ends, a waiting run goes on
    auto waiting = std::async(std::launch::async, [&g] { return g.Game(); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    other.Release();
    EXPECT_EQ(waiting.get().code, 0);
    EXPECT_EQ(g.Balance(), 0);
}

TEST(DataSafety, StaleTemporaryFilesOfKilledGamesAreRemovedAtStart) {
    GameDirs g;
    // the first start dies before its save is in place, the second before its preferences are
    for (const char* point : {"parapap.wk:written", "prefs.json:written"})
        EXPECT_TRUE(Killed(g.Game("--headless --frames 10", std::string("PARAPAP_KILL_AT=") + point)));
    EXPECT_FALSE(TempFiles(g.data()).empty() && TempFiles(g.config()).empty()) << "the kills left some behind";
    ASSERT_EQ(g.Game().code, 0) << g.Stderr();
    EXPECT_EQ(TempFiles(g.data()), std::vector<std::string>{});
    EXPECT_EQ(TempFiles(g.config()), std::vector<std::string>{});
}

// A kill during the game over's writes keeps the run's coins whenever it keeps its score.
TEST(DataSafety, TheGameOverSavesTheCoinsBeforeTheBestScore) {
    const std::string run = "--headless --mode rush --autopilot --skip-tutorials --seed 2";
    GameDirs g;
    // the first save of the start credit, the second the run's coins
    const auto killed = g.Game(run, "PARAPAP_KILL_AT=parapap.wk:written#2");
    ASSERT_TRUE(Killed(killed));
    std::ifstream prefs(g.config() / "prefs.json");
    const nlohmann::json p = nlohmann::json::parse(prefs, nullptr, false);
    EXPECT_FALSE(p.is_object() && p.contains("HighscoreRush")) << "the best score went before the coins";
    EXPECT_EQ(g.Balance(), 0);
}
