/*
 * Checks how a run's figures become coins and points, which frames and lanes add to those figures,
 * and what goes to the game services at game over. The money tests write figures straight into a
 * ScoreManager and read the results through its static methods; the counting tests place a bus,
 * step the runtime and watch the events. The report tests add a recording client and look at the
 * calls it kept. Mode, save record and game state are static, so a test sets them before the step
 * or read that depends on them.
 */
#include "world/WorldFixture.h"
#include "common/GamePrinters.h"

#include "host/Log.h"

#include <vector>

namespace {

class ScoreManagerTest : public worldtest::WorldFixture {
protected:
    // The component is added and both thresholds are set while the BuildScope is still open; it
    // closes when the method returns. The runtime creates the object, so score is a plain pointer
    // that goes stale once a test destroys that object. Calling this again points it at a new one.
    ScoreManager* MakeScore() {
        host::BuildScope build;
        score = rt->CreateObject("ScoreManager")->AddComponent<ScoreManager>();
        score->highspeedThreshold = 70.0f;
        score->parapapSpeedThreshold = 20;
        return score;
    }
    // Puts a fresh GameData in place before the flag is written, so nothing of an earlier record
    // is left and there is a record to write through. A test that wants the case without a record
    // leaves this call out.
    void Record(bool multiplier) {
        SaveLoad::data = GameData{};
        SaveLoad::data->multiPlier2X = multiplier;
    }
    ScoreManager* score = nullptr;
};

// ---- coins and score

struct MoneyCase {
    eGameMode mode;
    bool doubled;
    float distance, duration, opposite;
    int parapap;
    int distanceMoney, durationMoney, parapapMoney, oppositeMoney;
    // Here the oncoming lanes come before the horns, the reverse of the coin fields above. The
    // rows below fill the struct by position, so two swapped ints would compile and quietly test
    // the wrong figure.
    int distanceScore, durationScore, oppositeScore, parapapScore, totalScore;
};
// GoogleTest picks this overload by the argument type and uses it to describe a failing row in
// readable form instead of as raw bytes.
void PrintTo(const MoneyCase& c, std::ostream* os) {
    PrintTo(c.mode, os);
    *os << (c.doubled ? " doubled" : "") << ", " << c.distance << " km, " << c.duration << " s, " << c.opposite
        << " km oncoming, " << c.parapap << " horns";
}

class ScoreMoneyTest : public ScoreManagerTest, public ::testing::WithParamInterface<MoneyCase> {};

TEST_P(ScoreMoneyTest, FormulasOfTheRun) {
    const MoneyCase c = GetParam();
    GameManager::MODE = c.mode;
    Record(c.doubled);
    MakeScore();
    // score is null until MakeScore has run, so the figures can be written no earlier. Writing
    // them directly tests the formulas without a bus or a step.
    score->distance = c.distance;
    score->highSpeedDuration = c.duration;
    score->oppositeDistance = c.opposite;
    ScoreManager::SetParapap(c.parapap);
    ScoreManager::SetBonusCoin(13);

    EXPECT_EQ(ScoreManager::DistanceMoney(), c.distanceMoney);
    EXPECT_EQ(ScoreManager::DurationMoney(), c.durationMoney);
    EXPECT_EQ(ScoreManager::ParapapMoney(), c.parapapMoney);
    EXPECT_EQ(ScoreManager::OppositeMoney(), c.oppositeMoney);
    EXPECT_EQ(ScoreManager::BonusCoin(), 13);  // never doubled
    EXPECT_EQ(ScoreManager::DistanceScore(), c.distanceScore);
    EXPECT_EQ(ScoreManager::DurationScore(), c.durationScore);
    EXPECT_EQ(ScoreManager::OppoSiteScore(), c.oppositeScore);
    EXPECT_EQ(ScoreManager::ParapapScore(), c.parapapScore);
    EXPECT_EQ(ScoreManager::TotalScore(), c.totalScore);
}

constexpr auto F = eGameMode::FUEL, R = eGameMode::RUSH, T = eGameMode::TWO_WAY;
// Points use the same rates in the modes listed: 30 per unit of distance, 10 per second, 100 per
// horn and 200 per unit of oncoming distance, with the fraction cut, so 0.0075 gives 1.5 and then
// 1. Where coins are doubled matters: time in RUSH is 7 / 1.2 = 5.83, cut to 5 and then doubled to
// 10, not 11, while the oncoming coins are doubled before the cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreMoneyTest,
    ::testing::Values(
        // a distance of 1: 12 in FUEL, 25 in RUSH (1 / 0.12 x 3 is just above 25), 6 in TWO_WAY
        MoneyCase{F, false, 1.0f, 0, 0, 0, 12, 0, 0, 0, 30, 0, 0, 0, 30},
        MoneyCase{R, false, 1.0f, 0, 0, 0, 25, 0, 0, 0, 30, 0, 0, 0, 30},
        MoneyCase{T, false, 1.0f, 0, 0, 0, 6, 0, 0, 0, 30, 0, 0, 0, 30},
        // doubled after truncation: always even
        MoneyCase{F, true, 1.0f, 7.0f, 0, 3, 24, 4, 48, 0, 30, 70, 0, 300, 400},
        MoneyCase{R, true, 1.0f, 7.0f, 0, 3, 50, 10, 48, 0, 30, 70, 0, 300, 400},
        // 3 horn successes: 24 coins, 300 points; durations per mode divisor 3 / 1.2 / 5
        MoneyCase{F, false, 0.0f, 7.0f, 0, 3, 0, 2, 24, 0, 0, 70, 0, 300, 370},
        MoneyCase{R, false, 0.0f, 7.0f, 0, 3, 0, 5, 24, 0, 0, 70, 0, 300, 370},
        MoneyCase{T, false, 0.0f, 7.0f, 0, 3, 0, 1, 24, 0, 0, 70, 0, 300, 370},
        // opposite distance 0.0075: trunc(0.75 x 2) = 1 doubled, 0 without
        MoneyCase{T, true, 0, 0, 0.0075f, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1},
        MoneyCase{T, false, 0, 0, 0.0075f, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1},
        // the total counts the oncoming lanes only in TWO_WAY; the coins do not look at the mode
        MoneyCase{F, false, 1.0f, 7.0f, 0.5f, 3, 12, 2, 24, 50, 30, 70, 100, 300, 400},
        MoneyCase{T, false, 1.0f, 7.0f, 0.5f, 3, 6, 1, 24, 50, 30, 70, 100, 300, 500},
        // any other mode pays like RUSH
        MoneyCase{static_cast<eGameMode>(7), false, 1.0f, 7.0f, 0, 0, 25, 5, 0, 0, 30, 70, 0, 0, 100}));

TEST_F(ScoreManagerTest, FiguresAreZeroWithoutAScoreAndNoRecordMeansSingleCoins) {
    EXPECT_EQ(ScoreManager::TotalScore(), 0);
    // With no score there is nothing to count on, so the horn is refused whatever the speed.
    EXPECT_FALSE(ScoreManager::UpdateParapap(1));
    MakeScore();
    score->distance = 1.0f;
    GameManager::MODE = eGameMode::FUEL;
    EXPECT_EQ(ScoreManager::DistanceMoney(), 12);
}

TEST_F(ScoreManagerTest, HugeFiguresStopAtTheIntLimitInsteadOfWrapping) {
    GameManager::MODE = eGameMode::FUEL;
    Record(true);
    MakeScore();
    // 3e38 is close to the largest float, so 30 points per unit already leaves the float range,
    // and 2000000000 horns at 8 coins make 16000000000. Converting such a float to int is
    // undefined in C++, so the limit has to be applied before the conversion.
    score->distance = 3e38f;
    ScoreManager::SetParapap(2000000000);
    EXPECT_EQ(ScoreManager::DistanceMoney(), 2147483647);
    EXPECT_EQ(ScoreManager::ParapapMoney(), 2147483647);
    EXPECT_EQ(ScoreManager::TotalScore(), 2147483647);
}

// ---- per-frame counting

TEST_F(ScoreManagerTest, CountedFrameAddsDistanceAndRaisesTheEvents) {
    GameManager::MODE = eGameMode::TWO_WAY;
    // x 3.5 lies in the oncoming lanes of TWO_WAY, so both events are expected from the same
    // frame.
    MakeBus(60, {3.5f, 0, 0});
    MakeScore();
    std::vector<float> dist, opp;
    ScoreManager::onDistance.Add(this, [&](float d) { dist.push_back(d); });
    ScoreManager::onOpposite.Add(this, [&](float d) { opp.push_back(d); });
    rt->Step(0.02f);
    rt->Step(0.02f);
    // Written as the same float expression that the exact comparisons below rely on: 0.02 / 3000 x
    // 60 is about 0.0004 per frame. The totals are sums of rounded steps, so they are compared
    // with a tolerance.
    const float step = (0.02f / 3000.0f) * 60.0f;
    ASSERT_EQ(dist.size(), 2u);
    EXPECT_EQ(dist[0], step);
    EXPECT_EQ(score->distanceIncrement, step);
    EXPECT_FLOAT_EQ(ScoreManager::Distance(), 2 * step);
    ASSERT_EQ(opp.size(), 2u);
    // The second event still carries one step, not two: handlers get the frame's increment and
    // read the running total from OppositeDistance.
    EXPECT_EQ(opp[1], step);
    EXPECT_FLOAT_EQ(ScoreManager::OppositeDistance(), 2 * step);
    EXPECT_FLOAT_EQ(ScoreManager::Duration(), 0.0f);  // 60 is below the high-speed threshold
}

TEST_F(ScoreManagerTest, FramesThatDoNotCount) {
    MakeBus(60);
    MakeScore();
    int raised = 0;
    ScoreManager::onDistance.Add(this, [&](float) { ++raised; });
    rt->Step(0.02f);  // the bus starts: playing
    ASSERT_EQ(raised, 1);
    const float after = ScoreManager::Distance();

    UIManager::GameState = eGameState::STATE_PAUSE;
    rt->Step(0.02f);
    UIManager::GameState = eGameState::STATE_OVER;
    rt->Step(0.02f);
    UIManager::GameState = eGameState::STATE_PLAYING;
    // The state is back to playing first, so the unfinished tutorial is the one thing that can
    // hold this frame back.
    TutorialManager::finishTut = false;
    rt->Step(0.02f);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(ScoreManager::Distance(), after);
    EXPECT_EQ(ScoreManager::Duration(), 0.0f);

    // no bus: nothing either
    TutorialManager::finishTut = true;
    rt->DestroyImmediate(player->gameObject());
    rt->Step(0.02f);
    EXPECT_EQ(raised, 1);
}

struct LaneCase {
    eGameMode mode;
    float x;
    bool oncoming;
};
void PrintTo(const LaneCase& c, std::ostream* os) { *os << ToString(c.mode) << " at x " << c.x; }
class ScoreLaneTest : public ScoreManagerTest, public ::testing::WithParamInterface<LaneCase> {};

// The border is strict: x 1.0 does not count and 1.01 does. In FUEL and RUSH even x 10.5 adds
// nothing, so neither the event nor the total may move there.
TEST_P(ScoreLaneTest, OncomingLanesCountOnlyInTwoWayRightOfOne) {
    const LaneCase c = GetParam();
    GameManager::MODE = c.mode;
    MakeBus(50, {c.x, 0, 0});
    MakeScore();
    int raised = 0;
    ScoreManager::onOpposite.Add(this, [&](float) { ++raised; });
    rt->Step(0.02f);
    EXPECT_EQ(raised, c.oncoming ? 1 : 0);
    EXPECT_EQ(ScoreManager::OppositeDistance() > 0.0f, c.oncoming);
}

INSTANTIATE_TEST_SUITE_P(Lanes, ScoreLaneTest,
                         ::testing::Values(LaneCase{eGameMode::TWO_WAY, 1.0f, false},
                                           LaneCase{eGameMode::TWO_WAY, 1.01f, true},
                                           LaneCase{eGameMode::TWO_WAY, -3.5f, false},
                                           LaneCase{eGameMode::FUEL, 10.5f, false},
                                           LaneCase{eGameMode::RUSH, 10.5f, false}));

TEST_F(ScoreManagerTest, HighSpeedTimeCountsFromTheThresholdAndTracksTheTopSpeed) {
    MakeBus(70);
    MakeScore();
    // Starts the top speed from a known zero, so that the first step has to raise it to 70.
    score->highestSpeed = 0.0f;
    rt->Step(0.02f);  // exactly the threshold counts
    EXPECT_FLOAT_EQ(ScoreManager::Duration(), 0.02f);
    EXPECT_EQ(score->highestSpeed, 70.0f);
    SetSpeed(95);
    rt->Step(0.02f);
    EXPECT_EQ(score->highestSpeed, 95.0f);
    // One below the threshold: the time stays at two frames, 0.04, and the top speed keeps its 95
    // rather than following the bus down.
    SetSpeed(69);
    rt->Step(0.02f);
    EXPECT_FLOAT_EQ(ScoreManager::Duration(), 0.04f);
    EXPECT_EQ(score->highestSpeed, 95.0f);
}

// Unlike high-speed time, which includes its threshold, the horn needs more than 20. The argument
// is an amount to add, so 1 and then 2 make 3.
TEST_F(ScoreManagerTest, HornCountsOnlyAboveTheSpeedThreshold) {
    MakeBus(20);
    MakeScore();
    EXPECT_FALSE(ScoreManager::UpdateParapap(1));  // equal is not enough
    EXPECT_EQ(ScoreManager::Parapap(), 0);
    SetSpeed(21);
    EXPECT_TRUE(ScoreManager::UpdateParapap(1));
    EXPECT_TRUE(ScoreManager::UpdateParapap(2));
    EXPECT_EQ(ScoreManager::Parapap(), 3);
}

// ---- the game-over report

class ScoreReportTest : public ScoreManagerTest {
protected:
    void SetUp() override {
        ScoreManagerTest::SetUp();
        // The test keeps its own pointer to the client, to switch its sign-in state and read the
        // recorded calls.
        client = std::make_shared<RecordingGameServices>();
        GameServices::SetClient(client);
    }
    int Count(RecordingGameServices::Call::Kind kind, const std::string& id) const {
        int n = 0;
        for (const auto& c : client->calls)
            if (c.kind == kind && c.id == id) ++n;
        return n;
    }
    std::shared_ptr<RecordingGameServices> client;
};

TEST_F(ScoreReportTest, ReportAtGameOverWhenSignedInAtStart) {
    using C = RecordingGameServices::Call;
    // Sign-in is looked at when the score starts, so this must come before MakeScore.
    client->loggedIn = true;
    GameManager::MODE = eGameMode::RUSH;
    MakeScore();
    score->highestSpeed = 95.0f;
    score->distance = 12.7f;
    ScoreManager::SetParapap(100);
    score->highSpeedDuration = 20.0f;  // total: 381 + 10000 + 200 = 10581
    GameManager::GameOver();

    EXPECT_EQ(Count(C::Unlock, GPGSIds::achievement_fast_n_fury), 1);
    EXPECT_EQ(Count(C::Unlock, GPGSIds::achievement_2_fast), 1);
    EXPECT_EQ(Count(C::Unlock, GPGSIds::achievement_furious_3), 0);
    // Twice for this one id with 100 horns; the run without horns below expects a single call.
    EXPECT_EQ(Count(C::Increment, GPGSIds::achievement_parapap_mania), 2);
    EXPECT_EQ(Count(C::Increment, GPGSIds::achievement_parapap_hunter), 1);
    EXPECT_EQ(Count(C::Increment, GPGSIds::achievement_parapap_machine), 1);
    EXPECT_EQ(Count(C::Unlock, GPGSIds::achievement_gold_medal), 1);
    EXPECT_EQ(Count(C::Unlock, GPGSIds::achievement_platinum_medal), 0);
    // the leaderboards come last, the mode's board with the total
    ASSERT_GE(client->calls.size(), 3u);
    const std::vector<C> tail(client->calls.end() - 3, client->calls.end());
    EXPECT_EQ(tail, (std::vector<C>{{C::Score, GPGSIds::leaderboard_best_parapap, 100},
                                    {C::Score, GPGSIds::leaderboard_best_distance, 12},
                                    {C::Score, GPGSIds::leaderboard_rush_hour_2, 10581}}));
    for (const auto& c : client->calls) {
        if (c.kind == C::Increment) {
            // An increment carries the run's horn count, not a step of one.
            EXPECT_EQ(c.value, 100);
        }
    }
    EXPECT_TRUE(host::Log::Contains("Update GPGS"));
    EXPECT_TRUE(host::Log::Contains("Highest Speed 95"));
    EXPECT_TRUE(host::Log::Contains("Total Score 10581"));
}

TEST_F(ScoreReportTest, FewHornsIncrementOnlyTheFirstThreeAlsoWithZero) {
    using C = RecordingGameServices::Call;
    client->loggedIn = true;
    GameManager::MODE = eGameMode::FUEL;
    MakeScore();
    GameManager::GameOver();
    // Zero horns still send these three increments, while the hunter one needs a higher count.
    EXPECT_EQ(Count(C::Increment, GPGSIds::achievement_parapap_lovers), 1);
    EXPECT_EQ(Count(C::Increment, GPGSIds::achievement_parapap_mania), 1);
    EXPECT_EQ(Count(C::Increment, GPGSIds::achievement_parapap_master), 1);
    EXPECT_EQ(Count(C::Increment, GPGSIds::achievement_parapap_hunter), 0);
    EXPECT_EQ(Count(C::Unlock, GPGSIds::achievement_bronze_medal), 0);
    EXPECT_EQ(Count(C::Score, GPGSIds::leaderboard_one_way_2), 1);
}

TEST_F(ScoreReportTest, NoReportWhenNotSignedInAtStartAndNoDoubleAfterSignOut) {
    MakeScore();
    client->loggedIn = true;  // signing in during the run is too late
    GameManager::GameOver();
    EXPECT_TRUE(client->calls.empty());

    // signed in at start, signed out before the scene goes: the next run reports once
    rt->DestroyImmediate(score->gameObject());
    MakeScore();
    client->loggedIn = false;
    // Destroying the score has to drop its game-over subscription even though the client is signed
    // out by now. If it stayed, the GameOver below would report twice and the count would be 2.
    rt->DestroyImmediate(score->gameObject());
    client->loggedIn = true;
    MakeScore();
    GameManager::GameOver();
    EXPECT_EQ(Count(RecordingGameServices::Call::Score, GPGSIds::leaderboard_best_parapap), 1);
}

}  // namespace
