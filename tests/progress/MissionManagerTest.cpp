/*
 * Checks the daily mission against a simulated application: a test launches a runtime on a chosen
 * date, raises the events the driving code would raise, and reads back the mission, the stored
 * preferences, the coins or the panel labels. Score events change the progress while a run is
 * tracked, and game over settles completion, the prize and the stored value. The managers live in
 * statics, which a launch clears, while the scratch directories last for the whole test. What a
 * second launch still knows has therefore come through storage.
 */
#include "common/ScratchRuntime.h"
#include "driving/ScoreManager.h"
#include "host/Analytics.h"
#include "host/DateTime.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/UiWidgets.h"
#include "progress/MissionDashboard.h"
#include "progress/MissionManager.h"
#include "progress/MissionUIManager.h"
#include "services/LocalizationManager.h"
#include "services/MemoryManager.h"
#include "services/save/SaveLoad.h"
#include "world/GameManager.h"
#include "world/SalipManager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A text that does not parse records a failure naming it and gives the clock's epoch, so the empty
// optional is not read and the test goes on.
std::chrono::system_clock::time_point At(const std::string& text) {
    auto t = host::ParseDateTime(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(std::chrono::system_clock::time_point{});
}

// The managers keep their state and event handlers in statics that outlive a runtime. Without
// this, one launch would see what the launch before it left in memory, and the tests of stored
// progress would prove nothing.
void ResetStatics() {
    MissionManager::ResetStatics();
    LocalizationManager::ResetStatics();
    GameManager::ResetStatics();
    SalipManager::ResetStatics();
    ScoreManager::ResetStatics();
    SaveLoad::Reset();
}

// Each Launch is an application start on the given local date and time, on the same
// config and data directories: the save, the mission manager and its day set-up.
class MissionTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The runtime goes first, so its components are destroyed while the statics still exist,
        // and whatever they leave there is then cleared.
        rt.reset();
        ResetStatics();
    }
    void Launch(const std::string& when) {
        // The old runtime is gone before the new one is made on the same directories, so the two
        // do not use them at the same time.
        rt.reset();
        ResetStatics();
        host::Runtime::Options o = scratch.Options(1);
        o.clock = At(when);
        rt = std::make_unique<host::Runtime>(o);
        {
            // The braces close the build scope before the first frame is stepped.
            host::BuildScope build;
            rt->CreateObject("MemoryManager")->AddComponent<MemoryManager>();
            rt->CreateObject("MissionManager")->AddComponent<MissionManager>();
        }
        rt->Step(0.02f);
        ASSERT_TRUE(MissionManager::Instance);
        // This runs on each launch, not only the first. The prize test finds the same number of
        // coins after a restart, which holds only if a second call adds nothing.
        MemoryManager::Instance->PayStartCredit();  // as the garage does on a first start
    }
    MissionManager& mission() { return *MissionManager::Instance; }
    static host::Text* Label(host::Runtime& r, host::GameObject* parent, const char* name) {
        return r.CreateObject(name, parent)->AddComponent<host::Text>();
    }
    // Builds the menu's panel by hand, with its labels as children of one object. The build scope
    // stays open until the function returns, so the label fields are filled before it closes.
    MissionUIManager* MenuPanel() {
        host::BuildScope build;
        host::GameObject* g = rt->CreateObject("MissionPanel");
        auto* p = g->AddComponent<MissionUIManager>();
        p->countDown = Label(*rt, g, "CountDown");
        p->target = Label(*rt, g, "Target");
        p->progress = Label(*rt, g, "Progress");
        p->type = Label(*rt, g, "Type");
        p->prize = Label(*rt, g, "Prize");
        p->complete = rt->CreateObject("Complete", g);
        return p;
    }
    // The same for the panel seen during a run. It has a description label, and no countdown,
    // prize or completion marker.
    MissionDashboard* RunPanel() {
        host::BuildScope build;
        host::GameObject* g = rt->CreateObject("MissionDashboard");
        auto* d = g->AddComponent<MissionDashboard>();
        d->progress = Label(*rt, g, "Progress");
        d->target = Label(*rt, g, "Target");
        d->desc = Label(*rt, g, "Desc");
        return d;
    }
    host::PrefStore& prefs() { return rt->prefs(); }
    int Coins() { return MemoryManager::Instance->Coin(); }
    // One run: tracking from its start to its game over, with the progress raised between.
    void Run(float overtakes) {
        MissionManager::StartMission();
        // Only the overtake event is raised, so a run adds progress only on a day whose mission is
        // TOTAL_OVERTAKE. The tests that call this launch on a Wednesday for that reason.
        SalipManager::onOvertake.Raise(overtakes);
        GameManager::GameOver();
    }

    // Declared before the runtime, so it is destroyed after it. GoogleTest makes a new fixture
    // object for each test, so tests do not share these directories.
    testcommon::ScratchDir scratch{"parapap-mission"};
    std::unique_ptr<host::Runtime> rt;
};

TEST_F(MissionTest, EachWeekdayHasItsMissionAndFirstLaunchStoresBothKeys) {
    struct Case {
        const char* when;
        eMissionType type;
        float target;
        int prize;
    } cases[] = {
        {"2026-03-01T10:00:00", eMissionType::TOTAL_PARAPAP, 150, 750},       // Sunday
        {"2026-03-02T10:00:00", eMissionType::TOTAL_OPPOSITE_WAY, 50, 500},   // Monday
        {"2026-03-03T10:00:00", eMissionType::TOTAL_DISTANCE, 80, 500},
        {"2026-03-04T10:00:00", eMissionType::TOTAL_OVERTAKE, 100, 500},
        {"2026-03-05T10:00:00", eMissionType::TOTAL_PARAPAP, 100, 500},
        {"2026-03-06T10:00:00", eMissionType::TOTAL_DISTANCE, 100, 750},
        {"2026-03-07T23:59:59", eMissionType::TOTAL_OVERTAKE, 150, 750},     // Saturday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        // Removed between cases so that each launch counts as a first one, and the keys read below
        // are those it has just written.
        std::filesystem::remove_all(scratch.dir / "config");
        Launch(c.when);
        EXPECT_EQ(MissionManager::Type, c.type);
        EXPECT_EQ(mission().target, c.target);
        EXPECT_EQ(mission().prize, c.prize);
        EXPECT_EQ(mission().playerProgress, 0.0f);
        EXPECT_FALSE(mission().isComplete);
        // The stored moment has the same form that At() parses, down to the second.
        EXPECT_EQ(prefs().GetString("LastMission", ""), c.when);
        EXPECT_TRUE(prefs().HasKey("MissionProgress"));
    }
}

TEST_F(MissionTest, SentenceInBothLanguagesWithTheTargetInItsShortestForm) {
    Launch("2026-03-03T08:00:00");  // Tuesday
    EXPECT_EQ(mission().Sentence(0), "DRIVE FOR 80 KM");
    EXPECT_EQ(mission().Sentence(1), "MENEMPUH JARAK 80 KM");
    Launch("2026-03-04T08:00:00");
    EXPECT_EQ(mission().Sentence(0), "CLOSELY OVERTAKE 100 VEHICLES");
    EXPECT_EQ(mission().Sentence(1), "MENYALIP DENGAN MEPET 100 KENDARAAN");
    EXPECT_EQ(mission().ShortTitle(1), "Menyalip");
    // General drops trailing zeros and the point when nothing follows it: 80 gives "80" and 12.5
    // gives "12.5". The float nearest to 0.1 is not exactly 0.1, yet it must print as "0.1".
    for (auto [v, text] : std::vector<std::pair<float, std::string>>{{80, "80"}, {12.5f, "12.5"}, {0.1f, "0.1"}, {0, "0"}})
        EXPECT_EQ(MissionManager::General(v), text);
}

// Follows one stored figure through several launches. On Wednesday 30 is saved at game over, read
// back at 21:00, raised by 5 and read back as 35. One second past midnight it is 0.
TEST_F(MissionTest, ProgressAddsUpOverTheDayAndStartsAgainOnAnotherDate) {
    Launch("2026-03-04T09:00:00");  // Wednesday: 100 overtakes
    Run(30);
    EXPECT_EQ(prefs().GetFloat("MissionProgress", -1), 30.0f);
    Launch("2026-03-04T21:00:00");
    EXPECT_EQ(mission().playerProgress, 30.0f);
    Run(5);
    Launch("2026-03-04T23:59:00");
    EXPECT_EQ(mission().playerProgress, 35.0f);
    Launch("2026-03-05T00:00:01");  // next day
    EXPECT_EQ(mission().playerProgress, 0.0f);
    // The zero is already stored at launch, before any run of the new day has ended.
    EXPECT_EQ(prefs().GetFloat("MissionProgress", -1), 0.0f);

    Launch("2026-03-11T10:00:00");  // Wednesday again
    Run(40);
    Launch("2027-03-11T10:00:00");  // the same day of the year, a year later: a new day
    EXPECT_EQ(mission().playerProgress, 0.0f);
}

TEST_F(MissionTest, DamagedStoredValuesStartTheDayFromZero) {
    Launch("2026-03-04T09:00:00");
    // Written through the running application; the next Launch is what reads it.
    prefs().SetString("LastMission", "not a date");
    Launch("2026-03-04T10:00:00");
    EXPECT_EQ(mission().playerProgress, 0.0f);
    prefs().SetFloat("MissionProgress", -5.0f);
    Launch("2026-03-04T11:00:00");
    EXPECT_EQ(mission().playerProgress, 0.0f);
    // The date is still that of today, so the progress is kept and limited rather than cleared.
    // This also shows that an earlier launch replaced the unreadable date, since with that one the
    // result would be 0 again.
    prefs().SetFloat("MissionProgress", 1e9f);
    Launch("2026-03-04T12:00:00");
    EXPECT_EQ(mission().playerProgress, 100.0f);  // held to the target, and so complete
    EXPECT_TRUE(mission().isComplete);
}

TEST_F(MissionTest, ProgressStopsAtTheTargetAndThePrizeIsPaidOnceAtGameOver) {
    Launch("2026-03-04T09:00:00");
    const int before = Coins();
    int completions = 0;
    MissionNotice notice;
    // The handler writes to locals of this test by reference and is registered under the fixture's
    // address.
    MissionManager::onComplete.Add(this, [&](const MissionNotice& n) {
        ++completions;
        notice = n;
    });
    MissionManager::StartMission();
    // The target is 100, so 0 + 120 is held at 100. Completion and payment must still wait for
    // game over.
    SalipManager::onOvertake.Raise(120.0f);
    EXPECT_EQ(mission().playerProgress, 100.0f);
    EXPECT_FALSE(mission().isComplete);  // decided only at game over
    EXPECT_EQ(Coins(), before);
    GameManager::GameOver();
    EXPECT_TRUE(mission().isComplete);
    EXPECT_EQ(completions, 1);
    // the run's screen is told the sentence in both languages and the prize
    EXPECT_EQ(notice.english, mission().Sentence(0));
    EXPECT_EQ(notice.indonesian, mission().Sentence(1));
    EXPECT_NE(notice.english, notice.indonesian);
    EXPECT_EQ(notice.prize, 500);
    EXPECT_EQ(Coins(), before + 500);
    EXPECT_EQ(prefs().GetFloat("MissionProgress", -1), 100.0f);
    // The events can be read back only from the recording kind of analytics, so the cast is
    // checked before its list is used.
    auto* analytics = dynamic_cast<host::RecordingAnalytics*>(&rt->analytics());
    ASSERT_NE(analytics, nullptr);
    ASSERT_FALSE(analytics->events.empty());
    EXPECT_EQ(analytics->events.back().name, "Mission");
    EXPECT_EQ(analytics->events.back().parameters.at("CompleteMission"), "3");

    // StartMission on a completed mission connects nothing, so neither the overtakes nor the game
    // over of this run reach it, and no second prize is paid.
    Run(10);  // a completed mission ignores further runs
    EXPECT_FALSE(MissionManager::Tracking());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Coins(), before + 500);
    Launch("2026-03-04T20:00:00");  // and stays complete after a restart
    // The stored 100 equals the target, and that is enough for the new manager to count the
    // mission as complete without paying again.
    EXPECT_TRUE(mission().isComplete);
    Run(10);
    EXPECT_EQ(Coins(), before + 500);
}

// Watches the listener counts directly. A start connects the one event that feeds today's mission
// type plus the game-over event, and game over removes both.
TEST_F(MissionTest, EachRunConnectsOneSourceAndGameOverDisconnectsIt) {
    Launch("2026-03-03T09:00:00");  // distance
    MissionManager::StartMission();
    MissionManager::StartMission();  // a second start does not double the handlers
    EXPECT_EQ(ScoreManager::onDistance.Count(), 1u);
    EXPECT_FALSE(SalipManager::onOvertake.HasListeners());
    // Of the two events only the distance counts, so the progress is 2.5 and not 11.5.
    ScoreManager::onDistance.Raise(2.5f);
    ScoreManager::onOpposite.Raise(9.0f);  // not today's source
    EXPECT_EQ(mission().playerProgress, 2.5f);
    GameManager::GameOver();
    EXPECT_FALSE(ScoreManager::onDistance.HasListeners());
    EXPECT_FALSE(GameManager::OnGameOver.HasListeners());
    // Called directly, with no run being tracked. 2.5 - 10 would be -7.5, and the lower limit
    // holds it at 0.
    MissionManager::Progress(-10.0f);
    EXPECT_EQ(mission().playerProgress, 0.0f);
}

// The first manager's address is kept and compared after the load, so an equal but newly made
// manager would fail the test.
TEST_F(MissionTest, SecondManagerRemovesItselfAndTheFirstSurvivesSceneLoads) {
    Launch("2026-03-03T09:00:00");
    MissionManager* first = MissionManager::Instance.get();
    // The other scene brings a manager of its own, which sets up the duplicate that has to give
    // way.
    rt->RegisterScene("Other", 5, [](host::Runtime& r) {
        host::BuildScope build;
        r.CreateObject("MissionManager")->AddComponent<MissionManager>();
    });
    rt->LoadScene("Other");
    rt->Step(0.02f);
    rt->Step(0.02f);
    EXPECT_EQ(MissionManager::Instance.get(), first);
    // The static instance alone would not reveal a leftover duplicate, so the living objects are
    // counted as well.
    std::vector<MissionManager*> all;
    host::FindObjectsOfType(all);
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(MissionTest, CountdownToMidnight) {
    // A full day, 86400 seconds, shows as zeros rather than "24:00:00", and a negative rest is
    // held at zero. 3661 is one hour, one minute and one second.
    for (auto [seconds, text] : std::vector<std::pair<long long, std::string>>{
             {86400, "00:00:00"}, {86399, "23:59:59"}, {3661, "01:01:01"}, {0, "00:00:00"}, {-5, "00:00:00"}})
        EXPECT_EQ(MissionUIManager::CountdownText(seconds), text) << seconds;
    struct Case {
        const char* when;
        const char* shown;
    } cases[] = {{"2026-03-03T00:00:00", "00:00:00"}, {"2026-03-03T23:59:59", "00:00:01"},
                 {"2026-03-03T10:00:00", "14:00:00"}};
    for (const Case& c : cases) {
        Launch(c.when);
        // At 10:00 there are 50400 seconds left, shown as "14:00:00". No frame is stepped after
        // the panel is built, so its text must be there at once.
        EXPECT_EQ(MenuPanel()->countDown->text, c.shown) << c.when;
    }
}

TEST_F(MissionTest, MenuPanelShowsTodayAndTheMarkerOnceDone) {
    Launch("2026-03-03T10:00:00");
    // The language is stored before the panel is built, so its first text is already the one that
    // Sentence(0) gives.
    prefs().SetInt("Localization", 0);
    MissionManager::StartMission();
    ScoreManager::onDistance.Raise(12.5f);
    MissionUIManager* panel = MenuPanel();
    EXPECT_EQ(panel->type->text, "DRIVE FOR 80 KM");
    EXPECT_EQ(panel->progress->text, "12.50") << "kilometres with two decimals";
    EXPECT_EQ(panel->target->text, "80");
    EXPECT_EQ(panel->prize->text, "500");
    EXPECT_FALSE(panel->complete->activeSelf());
    // The sentence must change with the toggle itself; no frame is stepped in between.
    LocalizationManager::ToggleLocalization();
    EXPECT_EQ(panel->type->text, "MENEMPUH JARAK 80 KM");

    // 12.5 + 100 passes the target of 80, so the panel ends at "80.00".
    ScoreManager::onDistance.Raise(100.0f);
    GameManager::GameOver();
    rt->Step(5.0f);  // the progress is read again every 5 s
    EXPECT_TRUE(panel->complete->activeSelf());
    EXPECT_EQ(panel->progress->text, "80.00");
}

TEST_F(MissionTest, RunPanelShowsTwoDecimalsForDistanceAndHidesOnceDone) {
    Launch("2026-03-03T10:00:00");
    prefs().SetInt("Localization", 0);
    MissionDashboard* d = RunPanel();
    MissionManager::StartMission();
    // The run panel follows the event at once, without a frame, unlike the menu panel, which reads
    // the progress at intervals.
    ScoreManager::onDistance.Raise(12.5f);
    EXPECT_EQ(d->desc->text, "Total Distance");
    EXPECT_EQ(d->progress->text, "12.50");
    EXPECT_EQ(d->target->text, "80");
    LocalizationManager::ToggleLocalization();
    EXPECT_EQ(d->desc->text, "Total Jarak");
    // Switching the panel off must also clear the manager's reference to it, so the progress
    // raised next has no panel to write to.
    d->gameObject()->SetActive(false);
    EXPECT_FALSE(mission().progressDashboard);
    ScoreManager::onDistance.Raise(100.0f);
    GameManager::GameOver();
    // Switched on while the mission is complete, the panel turns itself off again.
    d->gameObject()->SetActive(true);  // the next run's panel
    EXPECT_FALSE(d->gameObject()->activeSelf());
}

}  // namespace
