// The game-services account's sign-in policy ("YESGPGS", "NOGPGS", "TotalPlaytime"), the
// score reports after a sign-in, and the screens that sign in first.
#include "SaveTestUtil.h"

#include "host/Log.h"
#include "host/PlayGames.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "services/GameServices.h"
#include "services/GooglePlayGameServices.h"

#include <gtest/gtest.h>

using host::ScriptedPlayGames;
using host::SignInStatus;
using savetest::ScratchDir;

namespace {

// Each test drives a real GooglePlayGameServices component against a scripted client, so the
// outcome of a sign-in is chosen by the test and every request can be read back from
// client->calls.
class GooglePlayGameServicesTest : public ::testing::Test {
protected:
    GooglePlayGameServicesTest() : rt(Options()) {}
    host::Runtime::Options Options() {
        host::Runtime::Options o;
        o.dataDir = dir.path() / "data";
        o.configDir = dir.path() / "config";
        return o;
    }
    void SetUp() override {
        // The log is static, so it is cleared here; otherwise a line left by an earlier test could
        // satisfy a Log::Contains check.
        host::Log::SetEcho(false);
        host::Log::Clear();
        GameServices::ResetStatics();
        // The raw pointer is taken before ownership moves to the runtime. Tests script outcomes
        // and read calls through it, and it is valid only while rt holds this client.
        auto c = std::make_unique<ScriptedPlayGames>(rt.mainThread());
        client = c.get();
        rt.SetPlayGames(std::move(c));
        rt.RegisterScene("Menu", 1, [](host::Runtime& r) { r.CreateObject("Services")->AddComponent<GooglePlayGameServices>(); });
    }
    void TearDown() override { GameServices::ResetStatics(); }

    // A fresh menu scene whose component has started and had its sign-in answered.
    GooglePlayGameServices& Start(std::vector<SignInStatus> outcomes) {
        // Outcomes are set before the scene loads because the component may sign in as soon as it
        // starts. The reference returned is whatever _Instance holds at that moment, so fetch it
        // again after each Start.
        client->outcomes = std::move(outcomes);
        rt.LoadScene("Menu");
        rt.Step(0.02f);
        rt.Step(0.02f);
        return *GooglePlayGameServices::_Instance;
    }
    // Calls pile up across scene loads until a test clears them, so this is a running total and
    // not the count for the latest start.
    int Authentications() const {
        return static_cast<int>(std::count_if(client->calls.begin(), client->calls.end(),
                                              [](const auto& c) { return c.kind == "authenticate"; }));
    }
    host::PrefStore& prefs() { return rt.prefs(); }

    // Must stay declared before rt: members are built in declaration order, and Options() reads
    // dir.path() while rt is being constructed.
    ScratchDir dir;
    host::Runtime rt;
    ScriptedPlayGames* client = nullptr;
};

TEST_F(GooglePlayGameServicesTest, SignInPolicyByStoredKeys) {
    struct Case {
        bool yes, no;
        SignInStatus outcome;
        int authentications;  // at start
        bool yesAfter, noAfter, loggedIn;
    };
    // NOGPGS outranks YESGPGS: in the last row both are set, so nothing is asked, the scripted
    // Success goes unused and both keys stay. In the third row a failure keeps YESGPGS and does
    // not add NOGPGS.
    const Case cases[] = {
        {false, false, SignInStatus::Canceled, 1, false, true, false},   // first start, cancelled: no more asking
        {false, false, SignInStatus::Success, 1, true, false, true},
        {true, false, SignInStatus::Failed, 1, true, false, false},      // signed in before: asked every start
        {false, true, SignInStatus::Success, 0, false, true, false},     // declined before: not asked
        {true, true, SignInStatus::Success, 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yes " << c.yes << " no " << c.no << " outcome " << int(c.outcome));
        // The cases share one runtime. Without this wipe, the NOGPGS key stored by the cancelled
        // first case would suppress the sign-in expected in the second.
        prefs().DeleteAll();
        client->calls.clear();
        if (c.yes) prefs().SetInt("YESGPGS", 1);
        if (c.no) prefs().SetInt("NOGPGS", 1);
        GooglePlayGameServices& g = Start({c.outcome});
        EXPECT_EQ(Authentications(), c.authentications);
        EXPECT_EQ(prefs().HasKey("YESGPGS"), c.yesAfter);
        EXPECT_EQ(prefs().HasKey("NOGPGS"), c.noAfter);
        EXPECT_EQ(g.authenticated, c.loggedIn);
        EXPECT_EQ(GooglePlayGameServices::LoggedIn(), c.loggedIn);
    }
}

TEST_F(GooglePlayGameServicesTest, SuccessReportsTheThreeBestScoresInOrderWithZeroForUnplayedModes) {
    prefs().SetInt("Highscore", 1200);
    prefs().SetInt("HighscoreTwo", 40);
    GooglePlayGameServices& g = Start({SignInStatus::Success});
    // The label is attached only after the start has finished, so the text checked at the end
    // comes from the direct SignIn call.
    auto* label = rt.CreateObject("Label")->AddComponent<host::Text>();
    g.debugLabel = label;
    // Skips the authenticate call recorded first. Comparing the whole remainder checks the order
    // and also that nothing else was sent; the rush hour score is 0 because no key was stored for
    // it.
    const std::vector<ScriptedPlayGames::Call> scores(client->calls.begin() + 1, client->calls.end());
    const std::vector<ScriptedPlayGames::Call> want = {{"score", "leaderboard_one_way_2", 1200},
                                                        {"score", "leaderboard_rush_hour_2", 0},
                                                        {"score", "leaderboard_two_way_2", 40}};
    EXPECT_EQ(scores, want);
    EXPECT_TRUE(host::Log::Contains("Successfully login."));
    g.SignIn(SignInStatus::Failed);
    EXPECT_EQ(label->text, "Failed to login");
}

TEST_F(GooglePlayGameServicesTest, DeclinedPlayerSignsInThroughTheLeaderboardButtonAndItOpens) {
    GooglePlayGameServices& first = Start({SignInStatus::Canceled});
    ASSERT_TRUE(prefs().HasKey("NOGPGS"));
    (void)first;
    GooglePlayGameServices& again = Start({});
    EXPECT_EQ(Authentications(), 1) << "the next start does not ask";

    // The answer is scripted only now, so it serves the sign-in that the button triggers. The
    // leaderboard must be the last call, after that sign-in has been answered.
    client->outcomes = {SignInStatus::Success};
    again.ShowLeaderboard();
    rt.Step(0.02f);
    EXPECT_EQ(client->calls.back(), (ScriptedPlayGames::Call{"showLeaderboard", "", 0}));
    EXPECT_FALSE(prefs().HasKey("NOGPGS"));
    EXPECT_TRUE(GameServices::LoggedIn()) << "the run's report sees the sign-in";

    again.ShowAchievements();  // signed in now: opens at once, no new sign-in
    EXPECT_EQ(client->calls.back().kind, "showAchievements");
    // Two in total: one from the first start and one from the leaderboard button.
    EXPECT_EQ(Authentications(), 2);
}

TEST_F(GooglePlayGameServicesTest, TotalPlaytimeIsWrittenOnceAndABadTextDoesNotStopTheSignIn) {
    rt.SetClock(std::chrono::system_clock::from_time_t(1'800'000'000));
    Start({SignInStatus::Canceled});
    const std::string first = prefs().GetString("TotalPlaytime", "");
    ASSERT_FALSE(first.empty());
    // The clock moves on by 100,000,000 seconds, so a rewritten TotalPlaytime would differ from
    // the first text. NOGPGS is removed so that the second start goes through the sign-in path
    // again.
    rt.SetClock(std::chrono::system_clock::from_time_t(1'900'000'000));
    prefs().DeleteKey("NOGPGS");
    Start({SignInStatus::Canceled});
    EXPECT_EQ(prefs().GetString("TotalPlaytime", ""), first);

    prefs().SetString("TotalPlaytime", "24/12/2026 noon");
    prefs().DeleteKey("NOGPGS");
    // Earlier starts in this test have already been counted, so the check is made against the
    // difference.
    const int before = Authentications();
    Start({SignInStatus::Success});
    EXPECT_EQ(Authentications(), before + 1);
    EXPECT_EQ(prefs().GetString("TotalPlaytime", ""), "24/12/2026 noon") << "kept as it was";
}

TEST_F(GooglePlayGameServicesTest, ReportsLogTheirOutcome) {
    client->reportsSucceed = false;
    // No menu scene is loaded here: the static reports reach the client without a component.
    GooglePlayGameServices::ReportScore("leaderboard_best_distance", 7);
    GooglePlayGameServices::UnlockAchievement("achievement_gold_medal");
    rt.Step(0.02f);
    EXPECT_TRUE(host::Log::Contains("Failed to report score."));
    EXPECT_TRUE(host::Log::Contains("Failed to unlock achievement."));
    // Index 0 is the score report; the unlock follows it and is sent as progress of 100.0.
    EXPECT_EQ(client->calls[1], (ScriptedPlayGames::Call{"progress", "achievement_gold_medal", 100.0}));
}

}  // namespace
