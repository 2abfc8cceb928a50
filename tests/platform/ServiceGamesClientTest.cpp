// The desktop game-services client against a real parapap-server on 127.0.0.1.
#include "common/ServiceFixture.h"

#include <sys/stat.h>

using host::PasswordSignInError;
using host::SignInStatus;
using testing_common::ServiceFixture;

namespace {

// The fixture's client answers through callbacks, so the tests start a request, step until its
// result is set and then check it. Authenticate adds the case where no answer comes because the
// client asks for the sign-in popup instead. For that to be noticed, the test must first set
// `signInPrompt` to something that counts in `prompts`.
class ServiceGamesClientTest : public ServiceFixture {
protected:
    // The outcome, or Failed when the popup was asked for instead (the answer then comes
    // later, into `status`).
    SignInStatus Authenticate() {
        status.reset();
        // Compared with the earlier count, so that a popup from a previous attempt does not end
        // this wait.
        const int before = prompts;
        // The callback writes to a member and not to a local, because with a popup open it can run
        // long after this method has returned.
        client->Authenticate([this](SignInStatus s) { status = s; });
        EXPECT_TRUE(StepUntil([&] { return status.has_value() || prompts > before; }));
        return status.value_or(SignInStatus::Failed);
    }
    int prompts = 0;
    std::optional<SignInStatus> status;
};

TEST_F(ServiceGamesClientTest, PasswordSignInKeepsAnOwnerOnlyTokenThatSignsInTheNextStart) {
    client->signInPrompt = [this] { ++prompts; };
    // Hides the member of the same name: this sign-in is meant to stay pending while the popup's
    // sign-in runs, and its answer is checked separately.
    std::optional<SignInStatus> status;
    client->Authenticate([&](SignInStatus s) { status = s; });
    ASSERT_TRUE(StepUntil([&] { return prompts == 1; })) << "no token yet: the popup is asked for";
    EXPECT_EQ(SignIn("Player@Example.com"), PasswordSignInError::None);
    rt.Step(0.02f);
    EXPECT_EQ(status, SignInStatus::Success) << "the pending sign-in ends with the popup's";
    // The address was typed with capitals; the client reports it in lower case.
    EXPECT_EQ(client->Email(), "player@example.com");

    struct stat st{};
    ASSERT_EQ(::stat(tokenFile().c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions: 0600 is read and write for the
    // owner and nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(testcommon::ReadText(tokenFile()).find("long enough"), std::string::npos);

    // The next start: a new client with the same file signs in without asking.
    InstallClient(server->url());
    // The handler belongs to the client, so the new one needs it set again. The count staying at 1
    // then shows that the stored token was enough.
    client->signInPrompt = [this] { ++prompts; };
    EXPECT_EQ(Authenticate(), SignInStatus::Success);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(client->Token().empty(), false);
}

TEST_F(ServiceGamesClientTest, RefusedSignInsSayWhy) {
    // The account made here stays on the server after SignOut, and the next two refusals depend on
    // it.
    EXPECT_EQ(SignIn("taken@example.com"), PasswordSignInError::None);
    client->SignOut();
    EXPECT_EQ(SignIn("taken@example.com", true), PasswordSignInError::AccountExists);
    EXPECT_EQ(SignIn("taken@example.com", false, "not the password"), PasswordSignInError::WrongPassword);
    EXPECT_EQ(SignIn("no-at-sign", true), PasswordSignInError::BadInput);
    EXPECT_FALSE(client->IsAuthenticated());
    EXPECT_FALSE(std::filesystem::exists(tokenFile())) << "signing out forgets the token";
}

TEST_F(ServiceGamesClientTest, AStaleTokenAsksAgainAndNoServiceFailsAtOnce) {
    // An output stream creates the file but not its folder.
    std::filesystem::create_directories(tokenFile().parent_path());
    // The record names the running server but holds a token which that server did not issue, so it
    // has to be refused there.
    std::ofstream(tokenFile()) << R"({"server":")" << server->url() << R"(","email":"x@example.com","token":"p1.forged.1.x"})";
    client->signInPrompt = [this] { ++prompts; };
    // The return value says nothing here, since the popup is asked for. The request stays open
    // until CancelSignIn ends it, which puts Canceled into `status`.
    Authenticate();
    EXPECT_EQ(prompts, 1);
    EXPECT_FALSE(std::filesystem::exists(tokenFile()));
    client->CancelSignIn();
    EXPECT_EQ(status, SignInStatus::Canceled);

    InstallClient("");
    EXPECT_EQ(Authenticate(), SignInStatus::NotAvailable);
    std::optional<bool> reported;
    // The callback must still come, with false; a report without an answer would leave its caller
    // waiting.
    client->ReportScore(5, "leaderboard_one_way_2", [&](bool ok) { reported = ok; });
    EXPECT_TRUE(StepUntil([&] { return reported.has_value(); }));
    EXPECT_EQ(reported, false);
}

TEST_F(ServiceGamesClientTest, ReportsReachTheLeaderboardAndAchievementScreensData) {
    ASSERT_EQ(SignIn("runner@example.com"), PasswordSignInError::None);
    // Adding `ok` counts successes only, so a refused report keeps the sum below 3 and the wait
    // fails.
    int done = 0;
    client->ReportScore(4321, "leaderboard_rush_hour_2", [&](bool ok) { done += ok; });
    client->ReportProgress("achievement_bronze_medal", 100.0, [&](bool ok) { done += ok; });
    client->IncrementAchievement("achievement_parapap_lovers", 7, [&](bool ok) { done += ok; });
    ASSERT_TRUE(StepUntil([&] { return done == 3; }));

    std::optional<host::LeaderboardPage> page;
    client->LoadScores("leaderboard_rush_hour_2", 10, [&](const host::LeaderboardPage& p) { page = p; });
    ASSERT_TRUE(StepUntil([&] { return page.has_value(); }));
    ASSERT_TRUE(page->ok) << page->error;
    ASSERT_EQ(page->entries.size(), 1u);
    EXPECT_EQ(page->entries[0].score, 4321);
    ASSERT_TRUE(page->player);
    EXPECT_EQ(page->player->rank, 1);

    std::optional<host::AchievementList> list;
    client->LoadAchievements([&](const host::AchievementList& l) { list = l; });
    ASSERT_TRUE(StepUntil([&] { return list.has_value(); }));
    ASSERT_TRUE(list->ok);
    // Only the medal reported at 100 percent may count as unlocked. The seven steps must be stored
    // without unlocking the other achievement, so the sum is 1.
    int unlocked = 0, steps = 0;
    for (const auto& a : list->entries) {
        unlocked += a.unlocked;
        if (a.id == "achievement_parapap_lovers") steps = static_cast<int>(a.steps);
    }
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(steps, 7);
}

TEST_F(ServiceGamesClientTest, ARunComesWithASeedAndAScoreWithAReplayTheServiceCannotPlayIsRefusedWithWhy) {
    // The outer optional says whether the callback has run, the inner one whether it brought a
    // run. An answer without a run is therefore set outside and empty inside.
    std::optional<std::optional<host::ServiceRun>> before;
    client->StartRun("leaderboard_rush_hour_2", [&](std::optional<host::ServiceRun> r) { before = r; });
    ASSERT_TRUE(StepUntil([&] { return before.has_value(); }));
    EXPECT_FALSE(*before) << "no run without a sign-in";

    ASSERT_EQ(SignIn("prover@example.com"), PasswordSignInError::None);
    std::optional<std::optional<host::ServiceRun>> run;
    client->StartRun("leaderboard_rush_hour_2", [&](std::optional<host::ServiceRun> r) { run = r; });
    ASSERT_TRUE(StepUntil([&] { return run.has_value(); }));
    ASSERT_TRUE(*run);
    EXPECT_FALSE((*run)->id.empty());
    EXPECT_NE((*run)->seed, 0u);

    std::optional<std::pair<bool, std::string>> answer;
    // The run is genuine and just issued, so the refusal must come from the replay, and the reason
    // has to say so.
    client->ReportProvenScore(500, "leaderboard_rush_hour_2", (*run)->id, "UFBSUAE=",
                              [&](bool ok, const std::string& why) { answer = {ok, why}; });
    ASSERT_TRUE(StepUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->first);
    EXPECT_NE(answer->second.find("replay"), std::string::npos) << answer->second;
}

}  // namespace
