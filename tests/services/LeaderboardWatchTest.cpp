// Watching the best from the leaderboard screen: a row whose entry's proven run the service
// keeps shows WATCH; pressing it downloads the replay through the game's client and plays it
// in a window of its own. A replay the service no longer keeps, a damaged one and one of
// another version or other data are refused on the screen in the player's language.
#include "common/Command.h"
#include "common/ServiceFixture.h"

#include "host/PrefStore.h"
#include "host/Ui.h"
#include "replay/LeaderboardWatch.h"
#include "replay/Replay.h"
#include "replay/ReplayIdentity.h"
#include "replay/ReplayListPanel.h"
#include "scenes/ServiceScreens.h"
#include "services/GameServices.h"
#include "services/LeaderboardScreen.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

namespace {

using json = nlohmann::json;

// Drives the leaderboard screen against the server of ServiceFixture. Register, ProvenRun and Post
// put accounts and scores on the board over HTTP, OpenRush and TapWatch then work the screen as a
// player would, and the watch hook collects in watched the files that would have been played.
class LeaderboardWatchTest : public testing_common::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ASSERT_GE(sodium_init(), 0);
        GameServices::ResetStatics();
        // Recording the path and returning true counts as a window opened, so no second game
        // starts. The lambda holds this and must not outlive the fixture.
        ReplayListPanel::watch = [this](const std::filesystem::path& file, std::string*) {
            watched.push_back(file);
            return true;
        };
        rt.RegisterScene("Start", 0, [](host::Runtime&) {});
        rt.RegisterScene("Menu", 1, [](host::Runtime& r) {
            host::GameObject* canvas = r.CreateObject("Canvas");
            canvas->AddComponent<host::Canvas>();
            scenes::BuildServiceScreens(r, canvas);
        });
    }
    void TearDown() override {
        GameServices::ResetStatics();
        ReplayListPanel::ResetStatics();
    }
    // Gives the HTTP status and the body, so callers can check refusals as well as successes.
    std::pair<int, std::string> Post(const std::string& path, const httplib::Params& form) {
        auto c = server->Client();
        return testing_common::PostForm(c, path, form);
    }
    // EXPECT_EQ lets the function go on, so a refused registration returns an empty token instead
    // of looking for one in an error body.
    std::string Register(const std::string& email) {
        const auto [status, body] = Post("/accounts/register", {{"email", email}, {"password", "long enough"}});
        EXPECT_EQ(status, 200) << body;
        return status == 200 ? json::parse(body).at("token").get<std::string>() : "";
    }
    // A rush run on a seed the service handed out, played by the game and submitted with its replay.
    replay::Replay ProvenRun(const std::string& token) {
        // The answer carries two values needed later: the seed goes to the game, and the run id
        // goes back with the submission to tie the replay to this start.
        const auto [status, body] = Post("/runs/start", {{"token", token}, {"board", kBoard}});
        EXPECT_EQ(status, 200) << body;
        const json run = json::parse(body);
        const auto file = dir / "proven.ppr";
        // The real game plays the run by autopilot, with data and config directories of its own
        // under dir. The call waits for the exit code, so the recording can be loaded right after
        // it.
        const auto r = testing_common::RunCommand(
            testing_common::GameBinary() + " --headless --mode rush --autopilot --skip-tutorials --seed " +
            std::to_string(run.at("seed").get<uint64_t>()) + " --data-dir " + (dir / "game-data").string() +
            " --config-dir " + (dir / "game-config").string() + " --record " + file.string() + " >/dev/null 2>&1");
        EXPECT_EQ(r.code, 0);
        std::string error;
        const auto played = replay::Replay::Load(file.string(), &error);
        EXPECT_TRUE(played) << error;
        // ASSERT_TRUE cannot be used in a function that returns a value, hence this early return.
        // The empty replay then fails the caller's check of totalScore.
        if (!played) return {};
        const std::vector<uint8_t> bytes = played->Encode();
        // The length sodium reports includes the closing zero byte: 10 bytes encode to 16
        // characters and give 17. The pop_back below drops that byte so it is not posted as part
        // of the replay.
        std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
        text.pop_back();
        // The score is read from the replay itself, so the claimed figure and the recorded run
        // agree.
        const auto submitted = Post("/leaderboards/submit", {{"token", token},
                                                             {"board", kBoard},
                                                             {"score", std::to_string(played->totalScore)},
                                                             {"run", run.at("run").get<std::string>()},
                                                             {"replay", text}});
        EXPECT_EQ(submitted.first, 200) << submitted.second;
        return *played;
    }
    // Neither accessor checks for null, so a scene with the GameServices object must be loaded
    // before they are used.
    LeaderboardWatch& Watcher() { return *rt.Find("GameServices")->GetComponent<LeaderboardWatch>(); }
    LeaderboardScreen& Screen() { return *rt.Find("GameServices")->GetComponent<LeaderboardScreen>(); }
    // The garage's leaderboard on the rush board, once its rows have arrived.
    void OpenRush(int language) {
        // The language is set before the scene loads, so the screens are built with it already in
        // place.
        rt.prefs().SetInt("Localization", language);
        rt.LoadScene("Menu");
        rt.Step(0.02f);
        Screen().Open();
        Screen().ShowMode(1);
        // The rows arrive over later frames. A failed assertion here leaves only this helper, and
        // the calling test goes on.
        ASSERT_TRUE(StepUntil([&] { return !Screen().Entries().empty(); }));
    }
    // Rows count from 1. A button that does not exist and one that is hidden both give false.
    bool WatchShown(int row) {
        const host::GameObject* g = rt.Find("leaderboard-watch-" + std::to_string(row));
        return g && g->activeInHierarchy();
    }
    void TapWatch(int row) {
        host::GameObject* g = rt.Find("leaderboard-watch-" + std::to_string(row));
        ASSERT_NE(g, nullptr);
        // Tap returns the object that received the tap, so a button covered by another widget
        // fails here.
        EXPECT_EQ(rt.ui().Tap(g), g) << "the WATCH button of row " << row << " did not take the tap";
    }
    std::string Status() { return Screen().statusLabel->text; }

    // Must name the board that ShowMode(1) displays, or the posted scores would not appear on the
    // screen.
    static constexpr const char* kBoard = "leaderboard_rush_hour_2";
    std::vector<std::filesystem::path> watched;
};

TEST_F(LeaderboardWatchTest, AKeptRunIsDownloadedAndWatchedAndOneNoLongerKeptIsRefused) {
    const std::string best = Register("best@example.com");
    const replay::Replay proven = ProvenRun(best);
    // The other account submits 1 point, so a higher score here fixes the order: the proven run in
    // row 1, the plain score in row 2.
    ASSERT_GT(proven.totalScore, 1);
    const std::string plain = Register("plain@example.com");
    ASSERT_EQ(Post("/leaderboards/submit", {{"token", plain}, {"board", kBoard}, {"score", "1"}}).first, 200);

    OpenRush(0);
    ASSERT_EQ(Screen().Entries().size(), 2u);
    EXPECT_TRUE(WatchShown(1));
    EXPECT_FALSE(WatchShown(2)) << "a score without a proven run has nothing to watch";
    TapWatch(1);
    ASSERT_TRUE(StepUntil([&] { return !watched.empty(); })) << Status();
    EXPECT_EQ(Status(), "The replay opens in its own window.");
    ASSERT_EQ(watched.size(), 1u);
    // The hook receives an absolute path, while File() may give a relative one.
    EXPECT_EQ(watched[0], std::filesystem::absolute(LeaderboardWatch::File()));
    std::string error;
    const auto shown = replay::Replay::Load(watched[0].string(), &error);
    ASSERT_TRUE(shown) << error;
    // Equality covers the whole way: encoded, submitted, downloaded, written to the file and
    // loaded again.
    EXPECT_EQ(*shown, proven);

    // the entry leaves the board while the screen still shows it: refused, in Indonesian too
    ASSERT_EQ(Post("/accounts/delete", {{"token", best}, {"password", "long enough"}}).first, 200);
    // The screen is not reopened between the passes, so row 1 keeps its button and only the
    // language of the refusal changes.
    for (int language : {0, 1}) {
        rt.prefs().SetInt("Localization", language);
        TapWatch(1);
        ASSERT_TRUE(StepUntil([&] { return !Screen().Entries().empty() && !Watcher().Downloading(); }));
        EXPECT_EQ(Status(), language ? "Tayangan ini tidak disimpan lagi: permainannya sudah keluar dari sepuluh besar."
                                     : "This replay is no longer kept: the run has left the top ten.");
    }
    // The one file is from the successful watch above; neither refusal added another.
    EXPECT_EQ(watched.size(), 1u);
}

// A client whose leaderboard has one entry with a kept replay, and whose download of it
// gives what the test says.
class OneEntryClient : public host::ScriptedPlayGames {
public:
    using ScriptedPlayGames::ScriptedPlayGames;
    // Set by the test before each tap.
    host::ReplayDownload download;
    void LoadScores(const std::string&, int, std::function<void(const host::LeaderboardPage&)> callback) override {
        // The board and the row count asked for are ignored. Defer delivers the page after the
        // call has returned, as a network answer would come.
        Defer([callback] { callback(host::LeaderboardPage{true, "", {{1, "Ana", 500, "kept-1"}}, std::nullopt}); });
    }
    void LoadReplay(const std::string& id, std::function<void(const host::ReplayDownload&)> callback) override {
        EXPECT_EQ(id, "kept-1");
        // The answer is copied when the request is made, so changing download afterwards does not
        // alter one already under way.
        Defer([callback, d = download] { callback(d); });
    }
};

TEST_F(LeaderboardWatchTest, AReplayThisGameCannotPlayIsRefusedInThePlayersLanguage) {
    auto c = std::make_unique<OneEntryClient>(rt.mainThread());
    // The runtime takes ownership of the client, so this plain pointer is kept to change its
    // answer between cases.
    OneEntryClient* fake = c.get();
    rt.SetPlayGames(std::move(c));
    replay::Replay other;
    other.version = "0.0.1";
    other.frames = 10;
    // Only the data differs here: the version matches this game, and flipping the lowest bit of
    // the digest makes it certain to be unequal.
    replay::Replay otherData = other;
    otherData.version = replay::GameVersion();
    otherData.dataDigest = replay::DataDigest() ^ 1;
    auto bytes = [](const replay::Replay& r) {
        const std::vector<uint8_t> b = r.Encode();
        return std::string(b.begin(), b.end());
    };
    std::string damaged = bytes(otherData);
    // One flipped bit in the middle keeps the length. The replay also has the wrong digest, yet
    // the expected message is about damage, so damage must be found before the data is compared.
    damaged[damaged.size() / 2] ^= 0x40;
    struct Case {
        const char* what;
        host::ReplayDownload download;
        const char* english;
        const char* indonesian;
    };
    const Case cases[] = {
        {"another version", {true, false, bytes(other), ""}, "recorded by Parapap 0.0.1; this is Parapap",
         "direkam oleh Parapap 0.0.1; ini Parapap"},
        {"other game data", {true, false, bytes(otherData), ""}, "recorded with other game data",
         "direkam dengan data permainan lain"},
        {"damaged", {true, false, damaged, ""}, "cannot be played: it is damaged", "tidak dapat diputar: datanya rusak"},
        {"not a replay at all", {true, false, "<html>", ""}, "it is damaged", "datanya rusak"},
        {"no connection", {false, false, "", "Couldn't connect to server"},
         "could not be downloaded: Couldn't connect to server", "tidak dapat diunduh: Couldn't connect to server"},
    };
    for (int language : {0, 1}) {
        OpenRush(language);
        ASSERT_TRUE(WatchShown(1));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            fake->download = c.download;
            TapWatch(1);
            ASSERT_TRUE(StepUntil([&] { return !Watcher().Downloading(); }));
            // Only a part of the message is compared, since the version refusal goes on with this
            // game's own version.
            EXPECT_NE(Status().find(language ? c.indonesian : c.english), std::string::npos) << Status();
        }
    }
    EXPECT_TRUE(watched.empty()) << "nothing this game cannot play is watched";
    // a game that cannot open a window for it says so and downloads nothing
    ReplayListPanel::watch = nullptr;
    OpenRush(0);
    // If this were downloaded, the status would speak of other game data, so the message below
    // shows that the tap was refused beforehand.
    fake->download = {true, false, bytes(otherData), ""};
    TapWatch(1);
    EXPECT_FALSE(Watcher().Downloading());
    EXPECT_EQ(Status(), "Replays are watched in the desktop game.");
}

}  // namespace
