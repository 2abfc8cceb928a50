// Whole runs through the command line, as a player's machine or CI starts them.
#include "common/TextFile.h"
#include "GameProcess.h"
#include "common/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Result = testing_common::CommandResult;

// Gives each test a scratch directory that outlives the single run: Run() keeps using the same
// data and config folders below it, so a second run finds what the first one stored. A test that
// needs a new player again has to delete those folders itself.
class HeadlessRunTest : public ::testing::Test {
protected:
    // The process id and the test's name keep tests that run at the same time apart, and
    // remove_all clears what an earlier process with the same id may have left. If the binary is
    // missing, the assertion returns before dir_ is set.
    void SetUp() override {
        bin_ = apptest::GameBinary();
        ASSERT_TRUE(fs::exists(bin_)) << bin_ << " is not built";
        dir_ = fs::temp_directory_path() /
               ("parapap-headless-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Also runs after a failed SetUp, hence the check for an empty path. The error_code overload
    // keeps a failed removal from throwing.
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // A headless game, or with `tool` a subcommand such as "save show".
    Result Run(const std::string& args, const std::string& tool = "") {
        // Only a game gets --config-dir; a tool call gets the data directory alone. Both stand
        // before `args`, so an option that a test passes again comes second on the command line.
        const std::string dirs = " --data-dir " + (dir_ / "data").string() +
                                 (tool.empty() ? " --config-dir " + (dir_ / "config").string() : "");
        // The redirection truncates stderr.txt on each run, so Stderr() holds the messages of the
        // latest run only. Read it before starting another one.
        const std::string cmd = bin_ + (tool.empty() ? " --headless" : " " + tool) + dirs + " " + args + " 2>" +
                                (dir_ / "stderr.txt").string();
        return testing_common::RunCommand(cmd);
    }

    std::string Stderr() const { return testcommon::ReadText(dir_ / "stderr.txt"); }

    // The summary is the last line of standard output.
    static nlohmann::json Summary(const Result& r) {
        // Trailing newlines go first, otherwise the search for the last newline would find the end
        // of the text. "log\n{...}\n" becomes "log\n{...}", and the part after the remaining
        // newline is parsed. Output of a single line is parsed whole, and empty output makes parse
        // throw.
        std::string s = r.out;
        while (!s.empty() && s.back() == '\n') s.pop_back();
        const size_t nl = s.rfind('\n');
        return nlohmann::json::parse(nl == std::string::npos ? s : s.substr(nl + 1));
    }

    static nlohmann::json ReadJson(const fs::path& file) {
        std::ifstream in(file);
        // Parsing without exceptions turns a missing or damaged file into a discarded value,
        // returned as an empty object. Callers that use value(key, fallback) then see their
        // fallback, so the fallback must be a value the test would reject.
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        return j.is_discarded() ? nlohmann::json::object() : j;
    }

    std::string bin_;
    fs::path dir_;
};

TEST_F(HeadlessRunTest, AutopilotRunInEachModeReportsItsRun) {
    struct Case {
        const char* mode;
    } cases[] = {{"fuel"}, {"rush"}, {"two-way"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The runs share one data and config directory, so later modes start with the files of the
        // earlier ones. None of the checks below depends on a balance or a best score.
        const Result r = Run(std::string("--mode ") + c.mode + " --autopilot --skip-tutorials --seed 3 --max-seconds 120");
        ASSERT_EQ(r.code, 0) << r.out;
        const nlohmann::json j = Summary(r);
        // Looks for every key first, so that a renamed or dropped one is reported by name and not
        // just as a type error from the reads below.
        for (const char* key : {"mode", "stage", "game_over", "seconds_played", "distance", "duration", "parapap",
                                "opposite_distance", "money", "total_score", "new_best", "frames", "wall_seconds",
                                "traffic_spawned", "overtakes", "kid_groups", "crashes"})
            EXPECT_TRUE(j.contains(key)) << key;
        EXPECT_EQ(j["mode"], c.mode);
        EXPECT_GT(j["distance"].get<double>(), 0.2) << "the autopilot drives";
        EXPECT_LE(j["seconds_played"].get<double>(), 120.01);
        EXPECT_GT(j["traffic_spawned"].get<int>(), 5) << "traffic comes in waves";
        EXPECT_GT(j["kid_groups"].get<int>(), 0) << "a group every 10 s of play";
        const nlohmann::json& m = j["money"];
        // The total must be exactly the sum of its five parts; a new source of coins has to be
        // added to the summary and here.
        EXPECT_EQ(m["total"].get<int>(), m["distance"].get<int>() + m["duration"].get<int>() + m["parapap"].get<int>() +
                                             m["opposite"].get<int>() + m["bonus"].get<int>());
        if (std::string(c.mode) == "rush") {
            // the clock ends a rush run at 90 s unless the bus is wrecked first
            EXPECT_TRUE(j["game_over"].get<bool>());
            EXPECT_LE(j["seconds_played"].get<double>(), 90.1);
        }
        if (std::string(c.mode) == "two-way") {
            EXPECT_GT(j["opposite_distance"].get<double>(), 0.0) << "part of the run in the oncoming lanes";
        } else {
            // Exactly zero, with no tolerance: outside two-way mode no distance at all may count
            // as driven in the oncoming lanes.
            EXPECT_EQ(j["opposite_distance"].get<double>(), 0.0);
        }
    }
}

TEST_F(HeadlessRunTest, TwoRunsCreditBothRunsCoinsAndKeepTheBest) {
    const nlohmann::json first = Summary(Run("--mode rush --autopilot --skip-tutorials --seed 2"));
    // the debug log is kept in the data directory, as in a window, and the next run adds to it
    const fs::path log = dir_ / "data" / "parapap.log";
    ASSERT_TRUE(fs::exists(log));
    // Taken before the second run, because the same file is measured again afterwards and must
    // have grown.
    const auto firstLog = fs::file_size(log);
    EXPECT_GT(firstLog, 0u);
    const nlohmann::json second = Summary(Run("--mode rush --autopilot --skip-tutorials --seed 5"));
    EXPECT_GT(fs::file_size(log), firstLog);
    ASSERT_TRUE(first["game_over"].get<bool>());
    ASSERT_TRUE(second["game_over"].get<bool>());
    EXPECT_TRUE(first["new_best"].get<bool>()) << "a first score beats no score";
    const int best = std::max(first["total_score"].get<int>(), second["total_score"].get<int>());
    // Strictly greater: a second run that only equals the first score is not a new best. Both
    // outcomes are accepted, so the test does not depend on which seed scores higher.
    EXPECT_EQ(second["new_best"].get<bool>(), second["total_score"].get<int>() > first["total_score"].get<int>());
    const Result show = Run("--json", "save show");
    ASSERT_EQ(show.code, 0) << show.out;
    const nlohmann::json save = nlohmann::json::parse(show.out);
    // the first start's credit makes a new balance 0; then each run's coins are added
    EXPECT_EQ(save["balance"].get<int>(), first["money"]["total"].get<int>() + second["money"]["total"].get<int>());
    EXPECT_EQ(save["busesOwned"], nlohmann::json::array({0}));
    const nlohmann::json prefs = ReadJson(dir_ / "config" / "prefs.json");
    // The fallback of -1 makes a missing entry fail, since it cannot equal the larger of the two
    // totals unless that is negative.
    EXPECT_EQ(prefs.value("HighscoreRush", -1), best);
    EXPECT_FALSE(prefs.contains("Highscore")) << "only the rush mode's best";
}

TEST_F(HeadlessRunTest, ANewPlayerHoldingOnlyTheGasFinishesEachModesTutorial) {
    // each script holds the gas and taps what each lesson asks for when it shows
    struct Case {
        const char* mode;
        const char* key;
    } cases[] = {{"fuel", "FinishTut"}, {"rush", "FinishTimerTut"}, {"two-way", "FinishTwoTut"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Every mode starts as a new player, so the finished flag checked below can only come from
        // this run.
        fs::remove_all(dir_ / "data");
        fs::remove_all(dir_ / "config");
        const fs::path script = fs::path(PARAPAP_SOURCE_DIR) / "tests" / "app" / "data" / ("gas-only-" + std::string(c.mode) + ".txt");
        const Result r = Run(std::string("--mode ") + c.mode + " --max-seconds 200 --input " + script.string());
        ASSERT_EQ(r.code, 0) << r.out;
        const nlohmann::json prefs = ReadJson(dir_ / "config" / "prefs.json");
        EXPECT_EQ(prefs.value(c.key, 0), 1) << prefs.dump();
        const nlohmann::json j = Summary(r);
        EXPECT_GT(j["distance"].get<double>(), 0.0) << "the run counted once the lessons were over";
        EXPECT_GT(j["money"]["total"].get<int>(), 0);
    }
}

// The README's gas-only first run: the lessons end with the bus at speed and traffic right
// ahead, so "GO!" must leave its lane clear, whatever the seed.
TEST_F(HeadlessRunTest, TheGasOnlyFirstRunDoesNotCrashRightAfterTheLessons) {
    const fs::path script = fs::path(PARAPAP_SOURCE_DIR) / "tests" / "app" / "data" / "gas-only-fuel.txt";
    // Several seeds, each with fresh folders, because the traffic differs by seed and stored
    // preferences would skip the lessons.
    for (int seed = 1; seed <= 7; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        fs::remove_all(dir_ / "data");
        fs::remove_all(dir_ / "config");
        const fs::path trace = dir_ / "trace.jsonl";
        const Result r = Run("--mode fuel --seed " + std::to_string(seed) + " --max-seconds 32 --input " +
                             script.string() + " --trace " + trace.string());
        ASSERT_EQ(r.code, 0) << r.out;
        // "GO!": the last time the run goes from paused back to driving (the countdown after
        // the last lesson); then no crash for three seconds
        std::ifstream in(trace);
        std::vector<std::pair<double, nlohmann::json>> frames;
        // Each line of the trace is one frame as a JSON object. Reading j["t"] in the same call as
        // std::move(j) is fine, because the move is only a cast until the pair is built from both
        // arguments.
        for (std::string line; std::getline(in, line);) {
            nlohmann::json j = nlohmann::json::parse(line);
            frames.emplace_back(j["t"].get<double>(), std::move(j));
        }
        // Stays -1 if the run never leaves the pause, which the assertion after the loop then
        // reports.
        double go = -1.0;
        // There is no break, so a later change from state 1 to 0 replaces an earlier one. With the
        // states 0, 1, 0, 1, 0 the time of the fifth frame is kept, not that of the third.
        for (size_t i = 1; i < frames.size(); ++i)
            if (frames[i - 1].second["state"] == 1 && frames[i].second["state"] == 0) go = frames[i].first;
        ASSERT_GT(go, 15.0) << "the lessons ended in the run";
        for (const auto& [t, j] : frames) {
            // The window includes its start but not its end: with go at 20.0, frames from 20.0 up
            // to but not including 23.0 are checked.
            if (t < go || t >= go + 3.0) continue;
            for (const auto& sound : j["audio"]) {
                EXPECT_NE(sound.get<std::string>(), "Crash") << "at " << t << ", " << t - go << " s after GO!";
            }
        }
    }
}

TEST_F(HeadlessRunTest, FirstRunOfAModePlaysItsTutorialTheNextNone) {
    // Both runs use the same options and folders, so the preferences stored by the first are what
    // makes the second skip the lessons.
    const std::string args = "--mode two-way --autopilot --seed 4 --max-seconds 60";
    const nlohmann::json first = Summary(Run(args));
    EXPECT_EQ(first["autopilot"]["lessons"], 2) << "the horn lesson and the health lesson";
    const nlohmann::json second = Summary(Run(args));
    EXPECT_EQ(second["autopilot"]["lessons"], 0);
    EXPECT_GT(second["distance"].get<double>(), 0.2);
}

TEST_F(HeadlessRunTest, SameSeedSameRun) {
    const std::string args = "--mode two-way --autopilot --skip-tutorials --seed 7 --max-seconds 40";
    nlohmann::json a = Summary(Run(args));
    // Without this the second run would start from the first one's files, and fields such as
    // new_best, which compares with the stored score, could differ.
    fs::remove_all(dir_ / "data");
    fs::remove_all(dir_ / "config");
    nlohmann::json b = Summary(Run(args));
    // Real time depends on the machine's load, so it is the one field left out of the comparison.
    a.erase("wall_seconds");
    b.erase("wall_seconds");
    EXPECT_EQ(a, b);
}

TEST_F(HeadlessRunTest, BadOptionsStopWithAClearError) {
    struct Case {
        // A std::string, unlike the text beside it, because one case is put together at run time
        // from dir_.
        std::string args;
        const char* says;
    } cases[] = {
        {"--mode walk", "--mode"},
        {"--stage 9", "--stage"},
        {"--input /nonexistent/script.txt", "No such file"},
        {"--input " + dir_.string(), "not a regular file"},
        {"--max-seconds nan", "not a positive finite number of seconds"},
        {"--max-seconds inf", "not a positive finite number of seconds"},
        {"--max-seconds 0", "not a positive finite number of seconds"},
        {"--seed -1", "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
        {"--seed 18446744073709551616", "is not a whole number"},
        {"--seed 12345678901234567890123", "is not a whole number"},
        {"--seed 1e3", "is not a whole number"},
        // the clock counts nanoseconds: a later year would be stored as the 19th century
        {"--clock 2262-06-01T00:00:00", "--clock: '2262-06-01T00:00:00' is after 2261"},
        {"--clock 9999-12-31T23:59:59", "is after 2261"},
        {"--clock 2026-02-30T10:00:00", "is not a local date-time"},
        // an empty name is not the default directory
        {"--data-dir ''", "--data-dir: an empty directory name"},
        {"--config-dir ''", "--config-dir: an empty directory name"},
        {"--data-dir=", "--data-dir: an empty directory name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Run(c.args);
        // Code 2 stands for a bad command line, apart from the 3 and 5 that other tests expect for
        // a data directory that is taken or cannot be locked.
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.empty()) << "no summary for a run that never started";
        EXPECT_NE(Stderr().find(c.says), std::string::npos) << Stderr();
    }
    // the largest seed is a seed
    EXPECT_EQ(Run("--seed 18446744073709551615 --frames 5").code, 0) << Stderr();
    // the save tool refuses an empty directory too
    for (const char* args : {"--data-dir ''", "--data-dir="}) {
        // The two spellings reach the program differently: the shell passes '' as an empty
        // argument of its own, while the other is one argument with nothing after the equals sign.
        SCOPED_TRACE(args);
        EXPECT_EQ(Run(args, "save show").code, 2);
        EXPECT_NE(Stderr().find("--data-dir: an empty directory name"), std::string::npos) << Stderr();
    }
    // the last year the clock keeps is stored as itself
    ASSERT_EQ(Run("--clock 2261-12-31T22:00:00 --mode rush --skip-tutorials --frames 5").code, 0) << Stderr();
    EXPECT_EQ(ReadJson(dir_ / "config" / "prefs.json").value("LastMission", ""), "2261-12-31T22:00:00");
}

// A hand-edited stage outside 0-3 drives as the nearest stage and is stored back in range.
TEST_F(HeadlessRunTest, AStoredStageOutOfRangeIsBroughtIntoRange) {
    struct Case {
        // Wide enough to print both ends of the 32-bit range as plain numbers. They are clamped,
        // so 2147483647 gives 3 and -2147483648 gives 0, while 2 shows that a valid stage is left
        // alone.
        long long stored;
        int stage;
    } cases[] = {{2147483647, 3}, {5, 3}, {-2147483648LL, 0}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        fs::remove_all(dir_ / "config");
        fs::create_directories(dir_ / "config");
        std::ofstream(dir_ / "config" / "prefs.json") << "{\"StageID\": " << c.stored << "}";
        const Result r = Run("--mode rush --skip-tutorials --frames 30");
        ASSERT_EQ(r.code, 0) << Stderr();
        EXPECT_EQ(Summary(r)["stage"], c.stage);
        // The file must hold the corrected number too, not only the summary; -1 lies outside the
        // range, so a missing entry fails.
        EXPECT_EQ(ReadJson(dir_ / "config" / "prefs.json").value("StageID", -1), c.stage);
    }
}

// The save tool's directory options may stand before or after the sub-command.
TEST_F(HeadlessRunTest, TheSaveToolTakesItsDirectoriesAnywhere) {
    ASSERT_EQ(Run("--frames 5").code, 0);  // a first start writes the save
    const std::string data = (dir_ / "data").string(), config = (dir_ / "config").string();
    for (const std::string& line :
         {" --data-dir " + data + " save show --json", " save show --json --data-dir " + data,
          " --data-dir=" + data + " save show --json --config-dir " + config,
          " --config-dir " + config + " save --data-dir " + data + " show --json"}) {
        SCOPED_TRACE(line);
        // Calls the binary directly, since Run() always puts the directories after the sub-command
        // and could not test the other orders.
        const Result r = testing_common::RunCommand(bin_ + line);
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(nlohmann::json::parse(r.out)["balance"], 0);
    }
}

}  // namespace

namespace {

// The day's mission over several runs of one day: progress carries over, the prize is paid
// at the game over that reaches the target, and never again that day.
TEST_F(HeadlessRunTest, MissionProgressOverADaysRunsPaysThePrizeOnce) {
    // The same seed and options in every run, so that only the clock and the stored files differ.
    // The leading space separates them from the date that each call puts in front.
    const std::string args = " --mode rush --autopilot --skip-tutorials --seed 3";
    const nlohmann::json first = Summary(Run("--clock 2026-03-01T10:00:00" + args));
    ASSERT_TRUE(first.contains("mission")) << first.dump();
    const nlohmann::json& m1 = first["mission"];
    EXPECT_EQ(m1["type"], "TOTAL_PARAPAP");
    EXPECT_EQ(m1["target"], 150.0);
    EXPECT_EQ(m1["progress"].get<double>(), first["parapap"].get<double>());
    EXPECT_GT(m1["progress"].get<double>(), 0.0) << "the autopilot pleases some kids";
    EXPECT_FALSE(m1["complete"].get<bool>());
    EXPECT_FALSE(m1["prize_paid"].get<bool>());

    // stand in for the many runs earlier that day: one horn tune short of the target
    const fs::path prefsFile = dir_ / "config" / "prefs.json";
    // Parsed with exceptions, unlike ReadJson: an unreadable file stops the test here and is not
    // replaced by an almost empty one below.
    nlohmann::json prefs = nlohmann::json::parse(std::ifstream(prefsFile));
    prefs["MissionProgress"] = 149.5;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next run reads it.
    std::ofstream(prefsFile) << prefs.dump();

    const nlohmann::json second = Summary(Run("--clock 2026-03-01T18:00:00" + args));
    EXPECT_TRUE(second["mission"]["complete"].get<bool>());
    EXPECT_TRUE(second["mission"]["prize_paid"].get<bool>());
    // Progress stops at the target. If the run adds one whole tune, 149.5 + 1 would be 150.5, yet
    // 150.0 is expected.
    EXPECT_EQ(second["mission"]["progress"], 150.0);
    const nlohmann::json third = Summary(Run("--clock 2026-03-01T21:00:00" + args));
    EXPECT_TRUE(third["mission"]["complete"].get<bool>());
    EXPECT_FALSE(third["mission"]["prize_paid"].get<bool>());

    const Result show = Run("--json", "save show");
    ASSERT_EQ(show.code, 0) << show.out;
    const int runs = first["money"]["total"].get<int>() + second["money"]["total"].get<int>() +
                     third["money"]["total"].get<int>();
    // The prize of 750 comes on top of the three runs' own totals and is counted once; a second
    // payment would make the difference 1500.
    EXPECT_EQ(nlohmann::json::parse(show.out)["balance"].get<int>(), runs + 750);

    // Only the date moves on; the folders still hold the finished mission, so the new type and the
    // zero come from the change of day.
    const nlohmann::json monday = Summary(Run("--clock 2026-03-02T10:00:00" + args));
    EXPECT_EQ(monday["mission"]["type"], "TOTAL_OPPOSITE_WAY");
    EXPECT_EQ(monday["mission"]["progress"], 0.0) << "a new day starts again, and rush has no oncoming lanes";
}

}  // namespace

namespace {

// The settings as a player reaches them in a run: pause, the gear, the switches, back.
TEST_F(HeadlessRunTest, SettingsFromThePausePanelSwitchLanguageSoundAndMusic) {
    const fs::path script = dir_ / "settings.txt";
    // Each line is a time in seconds and an action. The order follows the panels: the gear can be
    // tapped only once the pause panel is open, the switches only in the settings, and the
    // settings close before the resume.
    std::ofstream(script) << "1.0 tap pause\n1.2 tap pause-settings\n1.4 tap settings-language\n"
                             "1.6 tap settings-sound\n1.8 tap settings-music\n2.0 tap settings-steer\n"
                             "2.2 tap settings-close\n2.4 tap resume\n";
    const Result r = Run("--mode rush --skip-tutorials --max-seconds 10 --input " + script.string());
    ASSERT_EQ(r.code, 0) << r.out;
    const nlohmann::json prefs = nlohmann::json::parse(std::ifstream(dir_ / "config" / "prefs.json"));
    EXPECT_EQ(prefs["Localization"], 0) << "a new installation's Indonesian, switched to English";
    EXPECT_EQ(prefs["Sound"], 0);
    EXPECT_EQ(prefs["Music"], 0);
    // The steering switch goes to 1 where the three others go to 0, so one tap is seen to work in
    // both directions.
    EXPECT_EQ(prefs["Steer"], 1);
    EXPECT_GT(Summary(r)["seconds_played"].get<double>(), 4.0) << "the run went on after the resume and its countdown";
}

}  // namespace
