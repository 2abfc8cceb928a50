// Scores the service can prove, against a real parapap-server on 127.0.0.1 and replays
// the real game recorded: an honest submit is accepted; a changed score, a changed input, a
// reused or foreign run and a replay of another version are each refused with 422 and why.
#include "common/Command.h"
#include "common/ServerProcess.h"
#include "common/ServiceFixture.h"
#include "replay/Replay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <tuple>

#include <signal.h>

namespace {

using json = nlohmann::json;
using testing_common::ServerProcess;

// A board that hands out runs; the test of /runs/start shows that other existing boards refuse
// them.
constexpr const char* kBoard = "leaderboard_rush_hour_2";

// Gives each test its own server and scratch directory. The usual path is Register for a token,
// StartRun for a run id and seed, Play to have the game record that seed, then Submit. The steps
// build on each other: a replay proves a score only for the run whose seed it was played on.
class RunProofTest : public testing::Test {
protected:
    void SetUp() override {
        // sodium_init returns 1 when the library was already initialised and -1 on failure, so
        // both 0 and 1 are good. Base64 below uses the library in this process.
        ASSERT_EQ(sodium_init() >= 0, true);
        server = std::make_unique<ServerProcess>();
        dir = testing_common::FreshDir("parapap-runproof-");
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::pair<int, std::string> Post(const std::string& path, const httplib::Params& form) {
        auto c = server->Client();
        return testing_common::PostForm(c, path, form);
    }
    std::string Register(const std::string& email) {
        const auto [status, body] = Post("/accounts/register", {{"email", email}, {"password", "correct horse"}});
        EXPECT_EQ(status, 200) << body;
        return status == 200 ? json::parse(body).at("token").get<std::string>() : "";
    }
    // A run handed out for `token`: its id and seed.
    std::pair<std::string, uint64_t> StartRun(const std::string& token) {
        // The server chooses the seed. A failed start returns an empty id and seed 0, with the
        // failure already recorded.
        const auto [status, body] = Post("/runs/start", {{"token", token}, {"board", kBoard}});
        EXPECT_EQ(status, 200) << body;
        if (status != 200) return {};
        const json j = json::parse(body);
        return {j.at("run").get<std::string>(), j.at("seed").get<uint64_t>()};
    }
    // The game plays a rush run on `seed` and records it.
    replay::Replay Play(uint64_t seed) {
        // The seed in the name keeps the recordings of one test apart.
        const auto file = dir / ("run-" + std::to_string(seed) + ".ppr");
        // Blocks until the game has played the run to its end by autopilot. The data and config
        // directories lie inside the scratch directory, so the game neither reads nor changes the
        // settings of whoever runs the tests.
        const auto r = testing_common::RunCommand(
            testing_common::GameBinary() + " --headless --mode rush --autopilot --skip-tutorials --seed " +
            std::to_string(seed) + " --data-dir " + (dir / "data").string() + " --config-dir " +
            (dir / "config").string() + " --record " + file.string() + " >/dev/null 2>&1");
        EXPECT_EQ(r.code, 0);
        std::string error;
        auto rep = replay::Replay::Load(file.string(), &error);
        EXPECT_TRUE(rep) << error;
        // An unreadable recording yields a default Replay after the failure is recorded, so
        // callers go on and fail at their own checks.
        return rep ? *rep : replay::Replay{};
    }
    static std::string Base64(const replay::Replay& r) {
        const std::vector<uint8_t> bytes = r.Encode();
        // The length libsodium reports includes a terminating zero: 5 bytes need 8 characters, so
        // it reports 9 and the last one is dropped below.
        std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
        out.pop_back();  // the terminating zero
        return out;
    }
    std::pair<int, std::string> Submit(const std::string& token, int64_t score, const std::string& run,
                                       const replay::Replay& r) {
        // The claimed score is a field of its own beside the replay, which lets tests claim a
        // score the replay does not show.
        return Post("/leaderboards/submit", {{"token", token},
                                             {"board", kBoard},
                                             {"score", std::to_string(score)},
                                             {"run", run},
                                             {"replay", Base64(r)}});
    }

    std::unique_ptr<ServerProcess> server;
    std::filesystem::path dir;
};

TEST_F(RunProofTest, AnHonestRunIsAcceptedAndEveryCheatIsRefusedWithItsReason) {
    const std::string token = Register("driver@example.com");
    const std::string other = Register("other@example.com");

    // honest: accepted and on the board
    const auto started = StartRun(token);
    const std::string run = started.first;
    const replay::Replay honest = Play(started.second);
    // The cheats below start from this run, so it has to be a finished one with a real score
    // before their refusals mean anything.
    ASSERT_TRUE(honest.gameOver);
    ASSERT_GT(honest.totalScore, 0);
    const auto ok = Submit(token, honest.totalScore, run, honest);
    ASSERT_EQ(ok.first, 200) << ok.second;
    EXPECT_EQ(json::parse(ok.second).at("best"), honest.totalScore);

    // One way to cheat: submit carries it out when called, and reason is text that must appear in
    // the answer, so that a refusal for the wrong cause fails the test.
    struct Cheat {
        const char* name;
        std::function<std::pair<int, std::string>()> submit;
        const char* reason;
    };
    std::vector<Cheat> cheats;
    // Works only because the honest submit above has already used up this run id.
    cheats.push_back({"the same run again", [&, run = run] { return Submit(token, honest.totalScore, run, honest); },
                      "already submitted"});
    cheats.push_back({"a higher score", [&] {
                          // A fresh run, so that the refusal cannot come from a run id already
                          // used. The cheats below do the same.
                          const auto [id, s] = StartRun(token);
                          const replay::Replay r = Play(s);
                          return Submit(token, r.totalScore + 500, id, r);
                      },
                      "does not reproduce the score"});
    cheats.push_back({"a changed input: the gas never pressed", [&] {
                          const auto [id, s] = StartRun(token);
                          replay::Replay r = Play(s);
                          // Taken before the events are removed: the claim is the score of the
                          // unchanged run, which the altered inputs should no longer reach.
                          const int64_t claimed = r.totalScore;
                          // Drops the presses of the first 120 frames only; later presses and all
                          // releases stay in the replay.
                          std::erase_if(r.events, [](const replay::Event& e) {
                              return e.kind == replay::EventKind::PointerDown && e.frame < 120;
                          });
                          return Submit(token, claimed, id, r);
                      },
                      // a run that plays differently: another score, or no game over by its last frame
                      "the replay does not"});
    cheats.push_back({"another player's run", [&] {
                          // The run belongs to the other account while the submit uses the
                          // driver's token. The answer is that there is no such run, so it does
                          // not reveal that the id exists.
                          const auto [id, s] = StartRun(other);
                          const replay::Replay r = Play(s);
                          return Submit(token, r.totalScore, id, r);
                      },
                      "no such run"});
    cheats.push_back({"the honest replay on another run's seed", [&] {
                          const auto [id, s] = StartRun(token);
                          // The run id is new and the replay genuine, which leaves the differing
                          // seed as the only thing wrong.
                          return Submit(token, honest.totalScore, id, honest);
                      },
                      "another seed"});
    cheats.push_back({"a replay of another version", [&] {
                          const auto [id, s] = StartRun(token);
                          replay::Replay r = Play(s);
                          // Only the version text is changed after recording. Seed, inputs and
                          // score still fit together, so the refusal has to come from the version.
                          r.version = "0.0.1";
                          return Submit(token, r.totalScore, id, r);
                      },
                      "recorded by Parapap 0.0.1"});
    cheats.push_back({"a damaged replay", [&] {
                          const auto [id, s] = StartRun(token);
                          // Posts directly because Submit can only send what Replay::Encode
                          // produces.
                          return Post("/leaderboards/submit", {{"token", token}, {"board", kBoard},
                                                               {"score", "10"}, {"run", id}, {"replay", "UFBSUAE="}});
                      },
                      "replay is"});
    for (const Cheat& c : cheats) {
        SCOPED_TRACE(c.name);
        const auto [status, body] = c.submit();
        EXPECT_EQ(status, 422) << body;
        EXPECT_NE(body.find(c.reason), std::string::npos) << body;
    }
    // the board still holds the honest score only
    const auto top = Post("/leaderboards/top", {{"board", kBoard}});
    ASSERT_EQ(top.first, 200);
    // The other player was registered and given a run but never had a score accepted, so a second
    // entry would mean that a refused submit had left something behind.
    EXPECT_EQ(json::parse(top.second).at("entries").size(), 1u);
    EXPECT_EQ(json::parse(top.second).at("entries")[0].at("score"), honest.totalScore);

    auto c = server->Client();
    const auto metrics = c.Get("/metrics");
    ASSERT_TRUE(metrics);
    // The line break is part of the match, so that a count of 10 or more is not mistaken for 1.
    // Each of the seven cheats must be counted as refused, including those turned down for their
    // run id or version.
    EXPECT_NE(metrics->body.find("parapap_runs_verified_total 1\n"), std::string::npos) << metrics->body;
    EXPECT_NE(metrics->body.find("parapap_runs_refused_total " + std::to_string(cheats.size()) + "\n"),
              std::string::npos);
    EXPECT_NE(metrics->body.find("parapap_runs_queued 0\n"), std::string::npos);
}

// The service's process that replays are forked from, by its parent and command line; 0 when none.
pid_t ForkingProcessOf(pid_t service) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat"), cmd(entry.path() / "cmdline");
        std::string line, command;
        // Arguments in cmdline are separated by zero bytes. The second read overwrites the
        // program's name with its first argument. Entries that are not processes, and kernel
        // threads with an empty command line, fail one of these reads and are skipped.
        if (!std::getline(stat, line) || !std::getline(cmd, command, '\0') || !std::getline(cmd, command, '\0')) continue;
        // "pid (name) state ppid ..."
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        // The name in brackets may itself contain spaces and brackets, so the line is cut after
        // the last one: "812 (a (b) c) S 700" leaves "S 700", which gives state S and parent 700.
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == service && command == "verify-forks") return static_cast<pid_t>(std::stol(entry.path().filename()));
    }
    return 0;
}

TEST_F(RunProofTest, ReplaysAreStillPlayedWhenTheProcessTheyAreForkedFromIsGone) {
    const pid_t forks = ForkingProcessOf(server->pid());
    ASSERT_GT(forks, 0) << "the service keeps a process to fork the replays' players from";
    const std::string token = Register("driver@example.com");
    auto [run, seed] = StartRun(token);
    replay::Replay r = Play(seed);
    // Shows that a replay is accepted while the process still lives, so a failure after the kill
    // can be put down to its loss.
    ASSERT_EQ(Submit(token, r.totalScore, run, r).first, 200);
    // SIGKILL cannot be caught, so the process gets no chance to tell the service that it is
    // going.
    ASSERT_EQ(::kill(forks, SIGKILL), 0);
    // The first run has been used, so a new id and seed are needed; std::tie assigns them to the
    // existing variables.
    std::tie(run, seed) = StartRun(token);
    r = Play(seed);
    const auto [status, body] = Submit(token, r.totalScore, run, r);
    EXPECT_EQ(status, 200) << body;
    // and a changed one is still refused
    std::tie(run, seed) = StartRun(token);
    r = Play(seed);
    // One point too many is enough. It shows that the replay is still really played after the
    // kill, and that the service does not simply accept what it cannot check.
    EXPECT_EQ(Submit(token, r.totalScore + 1, run, r).first, 422);
}

TEST_F(RunProofTest, RunsAreOnlyForSignedInPlayersAndModeBoards) {
    const std::string token = Register("driver@example.com");
    // Three different refusals: no sign-in gives 401, an unknown board 404, and a board that
    // exists but hands out no runs 422.
    EXPECT_EQ(Post("/runs/start", {{"board", kBoard}}).first, 401);
    EXPECT_EQ(Post("/runs/start", {{"token", token}, {"board", "nope"}}).first, 404);
    EXPECT_EQ(Post("/runs/start", {{"token", token}, {"board", "leaderboard_best_distance"}}).first, 422);
    // two runs: two ids and two seeds
    const auto a = StartRun(token), b = StartRun(token);
    EXPECT_NE(a.first, b.first);
    EXPECT_NE(a.second, b.second);
    // a submit without a run stays as it was
    EXPECT_EQ(Post("/leaderboards/submit", {{"token", token}, {"board", kBoard}, {"score", "5"}}).first, 200);
}

// The replay of a proven run is kept while its entry is in the board's top ten with that
// score, listed with the entry and served to anyone; it goes when the entry falls out, when
// the player's best is raised without a proof, and with the player's account.
TEST_F(RunProofTest, TheReplayOfATopTenEntryIsServedWhileItHoldsItsPlace) {
    const std::string token = Register("driver@example.com");
    const auto [run, seed] = StartRun(token);
    const replay::Replay proven = Play(seed);
    ASSERT_EQ(Submit(token, proven.totalScore, run, proven).first, 200);
    auto top = [&](int count) {
        const auto [status, body] = Post("/leaderboards/top", {{"board", kBoard}, {"count", std::to_string(count)}});
        EXPECT_EQ(status, 200) << body;
        return json::parse(body).at("entries");
    };
    auto download = [&](const std::string& id) { return Post("/leaderboards/replay", {{"id", id}}); };
    ASSERT_TRUE(top(10)[0].contains("replay"));
    // The id comes from the board's listing; the answer to the submit is not used for it.
    const std::string id = top(10)[0].at("replay");
    const auto [status, bytes] = download(id);
    ASSERT_EQ(status, 200);
    const std::vector<uint8_t> file = proven.Encode();
    EXPECT_EQ(bytes, std::string(file.begin(), file.end()));  // the file as submitted, byte for byte

    // a score without a proof lists no replay; nine of them above keep the proven run tenth
    const std::string plain = Register("plain@example.com");
    // Meant to stand above every other score here. With the eight players below it makes nine
    // entries above the proven run.
    ASSERT_EQ(Post("/leaderboards/submit", {{"token", plain}, {"board", kBoard}, {"score", "999999"}}).first, 200);
    EXPECT_FALSE(top(10)[0].contains("replay"));
    std::vector<std::string> others;
    for (int i = 0; i < 8; ++i) {
        others.push_back(Register("above" + std::to_string(i) + "@example.com"));
        // Scores from one to eight points above the proven run, close enough that the order is
        // known whatever score the autopilot reached.
        ASSERT_EQ(Post("/leaderboards/submit",
                       {{"token", others.back()}, {"board", kBoard}, {"score", std::to_string(proven.totalScore + 1 + i)}})
                      .first,
                  200);
    }
    // One plain player and eight others come first, so the proven run is tenth, at index 9.
    ASSERT_EQ(top(10)[9].at("score"), proven.totalScore);
    EXPECT_EQ(top(10)[9].value("replay", ""), id);
    EXPECT_EQ(download(id).first, 200);
    // an eleventh player above: out of the top ten, the replay is dropped and stays dropped
    const std::string last = Register("eleventh@example.com");
    // Fifty points above the proven run makes ten entries ahead of it and moves it to eleventh
    // place.
    ASSERT_EQ(
        Post("/leaderboards/submit", {{"token", last}, {"board", kBoard}, {"score", std::to_string(proven.totalScore + 50)}})
            .first,
        200);
    // Asks for 20 so that the entry now in eleventh place is looked at as well.
    for (const json& e : top(20)) EXPECT_FALSE(e.contains("replay")) << e.dump();
    EXPECT_EQ(download(id).first, 404);
    EXPECT_EQ(Post("/accounts/delete", {{"token", last}, {"password", "correct horse"}}).first, 200);
    // With the eleventh player deleted the run is tenth again, but regaining the place does not
    // bring its replay back.
    EXPECT_EQ(top(10)[9].at("score"), proven.totalScore);
    EXPECT_EQ(download(id).first, 404);

    // kept again by a new proven run (with room made above the proven one); gone when the
    // best is raised without a proof
    for (const std::string& t : others)
        ASSERT_EQ(Post("/accounts/delete", {{"token", t}, {"password", "correct horse"}}).first, 200);
    // The deletions above leave two entries, so this player's run is certain to land in the top
    // ten.
    const std::string second = Register("second@example.com");
    const auto [run2, seed2] = StartRun(second);
    const replay::Replay again = Play(seed2);
    ASSERT_EQ(Submit(second, again.totalScore, run2, again).first, 200);
    std::string id2;
    for (const json& e : top(10))
        if (e.contains("replay") && e.at("score") == again.totalScore && e.at("replay") != id) id2 = e.at("replay");
    ASSERT_FALSE(id2.empty()) << "a proven run in the top ten lists its replay";
    ASSERT_EQ(download(id2).first, 200);
    // The entry now shows a score that the kept replay does not reach, so the replay has to go
    // although the player stays on the board.
    ASSERT_EQ(Post("/leaderboards/submit", {{"token", second}, {"board", kBoard}, {"score", std::to_string(again.totalScore + 100000)}})
                  .first,
              200);
    EXPECT_EQ(download(id2).first, 404);
    const auto [run3, seed3] = StartRun(second);
    const replay::Replay third = Play(seed3);
    // The proof is valid and answered with 200, but the entry keeps the higher unproven best,
    // which this replay does not show.
    ASSERT_EQ(Submit(second, third.totalScore, run3, third).first, 200);  // below its best: not kept
    EXPECT_EQ(download(id2).first, 404);
    for (const json& e : top(10)) EXPECT_FALSE(e.contains("replay")) << e.dump();
    // and with the player's account
    const std::string fourth = Register("fourth@example.com");
    const auto [run4, seed4] = StartRun(fourth);
    const replay::Replay fourthRun = Play(seed4);
    ASSERT_EQ(Submit(fourth, fourthRun.totalScore, run4, fourthRun).first, 200);
    std::string id4;
    // value falls back to the id found so far, so entries without a replay do not erase it. The
    // loop above found no replay listed, so the only one here is the fourth player's.
    for (const json& e : top(10)) id4 = e.value("replay", id4);
    ASSERT_EQ(download(id4).first, 200);
    ASSERT_EQ(Post("/accounts/delete", {{"token", fourth}, {"password", "correct horse"}}).first, 200);
    EXPECT_EQ(download(id4).first, 404);

    // An empty id is a malformed request and gives 400, while an id that merely matches nothing
    // gives 404, the same answer as for a dropped replay.
    EXPECT_EQ(download("").first, 400);
    EXPECT_EQ(download("0123456789abcdef01234567").first, 404);
}

}  // namespace
