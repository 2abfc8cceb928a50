// The run flow of the in-run screen in the whole run scene: the rush clock with pause and
// the countdown, focus loss, the mode's head-up display, the game-over summary with its
// rows, analytics, best score and coins, and the buttons of the panels.
#include "DrivingFixture.h"

#include "driving/CameraFollow.h"
#include "host/Analytics.h"
#include "host/Render.h"
#include "host/Ui.h"
#include "driving/RunControls.h"
#include "scenes/SceneIds.h"
#include "services/LocalizationManager.h"
#include "services/MemoryManager.h"

#include <string>
#include <vector>

using namespace driving_test;

namespace {

// Works on the complete run scene and mostly presses its buttons by name. The helpers look up the
// screen, the controls and the score afresh on each call, because Load replaces the scene; a
// reference taken before a Load must not be used after it.
class RunFlowTest : public DrivingTest {
protected:
    // A run of `mode`; with `tutorialsDone` every mode's tutorial counts as played.
    void Load(eGameMode mode, bool tutorialsDone = true) {
        if (tutorialsDone)
            for (const char* key : {"FinishTut", "FinishTimerTut", "FinishTwoTut"}) prefs().SetInt(key, 1);
        // The scene picks its mode from this preference while loading, so it has to be written
        // first; the assertion on GameManager::MODE below confirms it was read.
        prefs().SetInt("Mode", static_cast<int>(mode));
        // Registered once per runtime, since tests with several cases call Load again and again.
        if (!rt->HasScene(scenes::kRunSceneName)) scenes::RegisterRunScene(*rt);
        rt->LoadScene(scenes::kRunSceneBuildIndex);
        // The load takes effect with the next frame, so the new scene's objects can be used only
        // after it.
        Frames(1);
        // A failed assertion here leaves Load but not the calling test, which would carry on with
        // the wrong scene.
        ASSERT_EQ(rt->activeScene().name(), "Run");
        ASSERT_EQ(GameManager::MODE, mode);
        ASSERT_NE(UIManager::Instance.get(), nullptr);
    }
    UIManager& ui() { return *UIManager::Instance; }
    RunControls& controls() { return *RunControls::Find(); }
    host::GameObject* Hud(const char* child) { return ui().gameObject()->Find(child); }
    host::GameObject* HealthFrame() { return PlayerController::_Instance->healthBar->gameObject()->parent(); }
    host::GameObject* TimerFrame() { return ui().timerImage->gameObject()->parent(); }
    host::GameObject* CountdownPanel() { return ui().timingLabel->gameObject()->parent(); }
    std::vector<host::AnalyticsEvent>& Events() {
        // A cast to a reference throws std::bad_cast when the analytics are not the recording
        // kind, so a wrong set-up shows at once.
        return dynamic_cast<host::RecordingAnalytics&>(rt->analytics()).events;
    }
    // The run's figures as the score would have counted them.
    void Figures(float distance, float duration, int parapap, float opposite, int bonus) {
        // Call this after Load, whose scene brings the ScoreManager to fill, and end the run
        // without stepping frames in between, or driving would add to the figures.
        ScoreManager& s = *ScoreManager::_Instance;
        s.distance = distance;
        s.highSpeedDuration = duration;
        s.successParapap = parapap;
        s.oppositeDistance = opposite;
        s.bonusCoin = bonus;
    }
};

TEST_F(RunFlowTest, RushClockCountsOnlyUnpausedTimeAndEndsTheRunOnce) {
    Load(eGameMode::RUSH);
    EXPECT_TRUE(TimerFrame()->activeSelf()) << "the clock in place of the health bar";
    EXPECT_FALSE(HealthFrame()->activeSelf());
    int overs = 0;
    GameManager::OnGameOver.Add(this, [&] { ++overs; });
    const double start = rt->time();

    Seconds(30.0f);
    // The clock starts at 90 s: after 30 s of driving 60 are left, and the image is filled to 60 /
    // 90.
    EXPECT_NEAR(ui().TimeLeft(), 60.0f, 0.05f);
    EXPECT_NEAR(ui().timerImage->fillAmount, 2.0f / 3.0f, 0.001f);

    controls().Tap("pause");
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PAUSE);
    EXPECT_TRUE(Hud("PausePanel")->activeSelf());
    const float paused = ui().TimeLeft();
    Seconds(5.0f);
    EXPECT_FLOAT_EQ(ui().TimeLeft(), paused);

    // 3, 2, 1 a second each, then "GO!" and the run, the panel half a second longer
    controls().Tap("resume");
    EXPECT_FALSE(Hud("PausePanel")->activeSelf());
    struct Step {
        // Seconds since the previous step, not since the resume. The checks therefore fall at 0.5,
        // 1.5, 2.5, 3.25 and 3.75 s, away from the moments at which the text or the panel changes.
        float wait;
        const char* text;
        eGameState state;
        bool panel;
    };
    const Step steps[] = {{0.5f, "3", eGameState::STATE_PAUSE, true},
                          {1.0f, "2", eGameState::STATE_PAUSE, true},
                          {1.0f, "1", eGameState::STATE_PAUSE, true},
                          {0.75f, "GO!", eGameState::STATE_PLAYING, true},
                          {0.5f, "GO!", eGameState::STATE_PLAYING, false}};
    float waited = 0.0f;
    for (const Step& s : steps) {
        Seconds(s.wait);
        waited += s.wait;
        SCOPED_TRACE(std::to_string(waited) + " s after resume");
        EXPECT_EQ(ui().timingLabel->text, s.text);
        EXPECT_EQ(UIManager::GameState, s.state);
        EXPECT_EQ(CountdownPanel()->activeSelf(), s.panel);
        // From 3 s on the run is playing again and the clock moves, so the last two steps skip
        // this check.
        if (waited < 3.0f) {
            EXPECT_FLOAT_EQ(ui().TimeLeft(), paused) << "the countdown takes nothing off the clock";
        }
    }

    double overAt = 0.0;
    // About 59 s are left at this point. The limit of 70 s in frames stops the loop if the clock
    // never runs out, and the assertion after it then reports the failure.
    for (int i = 0; i < 70 * 60 && UIManager::GameState != eGameState::STATE_OVER; ++i) Frames(1);
    overAt = rt->time();
    ASSERT_EQ(UIManager::GameState, eGameState::STATE_OVER);
    EXPECT_NEAR(overAt - start, 30.0 + 5.0 + 3.0 + 60.0, 0.1) << "90 s of driving, plus the pause and the count";
    EXPECT_LE(ui().TimeLeft(), 0.0f);
    EXPECT_TRUE(ui().gameoverPopup->activeSelf());
    EXPECT_EQ(ui().endReasonLabel->text, "Waktu habis!") << "the card says why, in the player's language";
    // Two more seconds with the clock at or below zero must not end the run again.
    Seconds(2.0f);
    EXPECT_EQ(overs, 1);
    // One summary consists of two events, one for the game over and one for the camera.
    EXPECT_EQ(Events().size(), 2u) << "one summary";
}

TEST_F(RunFlowTest, ASecondResumeRestartsTheCountAndAnEndedRunStaysOver) {
    Load(eGameMode::FUEL);
    controls().Tap("pause");
    // The second resume below is called directly as well, since the pause panel with its button
    // closes on the first.
    ui().Resume();
    Seconds(1.5f);
    EXPECT_EQ(ui().timingLabel->text, "2");
    ui().Resume();
    EXPECT_EQ(ui().timingLabel->text, "3");
    // 3.5 s after the first resume but 2 s after the second. Were the first count still alive, the
    // run would be playing by now.
    Seconds(2.0f);  // the first count would have said "GO!" by now
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PAUSE);
    EXPECT_EQ(ui().timingLabel->text, "1");
    // 3.25 s into the second count, so "GO!" has been reached. One more second passes the 3.5 s at
    // which the panel closes.
    Seconds(1.25f);
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);
    Seconds(1.0f);
    EXPECT_FALSE(CountdownPanel()->activeSelf());

    controls().Tap("pause");
    controls().Tap("resume");
    Seconds(1.0f);
    GameManager::GameOver();  // e.g. the revive declined while counting
    // Four seconds after the resume, well past the point where the count would have set the state
    // to playing.
    Seconds(3.0f);
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_OVER) << "\"GO!\" does not restart an ended run";
}

TEST_F(RunFlowTest, FocusLossPressesPauseOnlyWhilePlaying) {
    Load(eGameMode::FUEL);
    int presses = 0;
    // Listens beside the button's own action, so it counts presses while the real pause still
    // happens.
    ui().pauseButton->onClick.AddListener(this, [&] { ++presses; });
    host::GameObject* panel = Hud("PausePanel");

    rt->Focus(false);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PAUSE);
    EXPECT_TRUE(panel->activeSelf()) << "as if the player had pressed pause";
    // Getting the focus back does not resume the run; that is why the second loss finds it paused.
    rt->Focus(true);
    rt->Focus(false);
    EXPECT_EQ(presses, 1) << "already paused";

    controls().Tap("resume");
    Seconds(0.5f);
    rt->Focus(false);
    EXPECT_EQ(presses, 1) << "during the countdown the run is still paused";
    // Together with the half second above this makes 3.5 s, enough for the countdown to finish
    // even though focus was lost during it.
    Seconds(3.0f);
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);

    GameManager::GameOver();
    rt->Focus(false);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_OVER);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(RunFlowTest, HeadUpDisplayOfEachMode) {
    struct Case {
        eGameMode mode;
        bool health, timer, opposite;
    };
    const Case cases[] = {{eGameMode::FUEL, true, false, false},
                          {eGameMode::RUSH, false, true, false},
                          {eGameMode::TWO_WAY, true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.mode));
        // Loads the whole scene for each mode, so no bar can be left over from the case before.
        Load(c.mode);
        EXPECT_EQ(HealthFrame()->activeSelf(), c.health);
        EXPECT_EQ(TimerFrame()->activeSelf(), c.timer);
        EXPECT_EQ(ui().gameObject()->Find("OppositePanel")->activeSelf(), c.opposite);
    }
    // before the mode's tutorial is played the bars are the tutorial's to show
    prefs().DeleteKey("FinishTimerTut");
    // Set to the reverse of what rush mode would show, so that a SetUI which touched the bars
    // would be noticed.
    HealthFrame()->SetActive(true);
    TimerFrame()->SetActive(false);
    ui().SetUI(eGameMode::RUSH);
    EXPECT_TRUE(HealthFrame()->activeSelf());
    EXPECT_FALSE(TimerFrame()->activeSelf());
}

TEST_F(RunFlowTest, GameOverSummaryShowsTheRowsSendsTheEventsAndCreditsTheCoinsOnce) {
    // distance 1.5 km, 12.5 s at high speed, 3 horn tunes, 0.25 km oncoming
    struct Case {
        // The score is the same 470 for fuel and rush although bonus and coin rates differ, so
        // neither affects it. The two-way mode adds 50 for the oncoming stretch.
        eGameMode mode;
        int bonus;
        std::vector<int> money;  // distance, duration, parapap
        bool opposite;
        // The three money figures plus the bonus: 18 + 4 + 24 + 7 = 53 for fuel and 37 + 10 + 24 +
        // 1000 = 1071 for rush. Two-way adds the oncoming 25 as well: 9 + 2 + 24 + 25 + 300 = 360.
        int total;
        int score;
        const char* bucket;
    };
    const Case cases[] = {
        {eGameMode::FUEL, 7, {18, 4, 24}, false, 53, 470, "0-99"},            // oncoming coins not paid
        {eGameMode::RUSH, 1000, {37, 10, 24}, false, 1071, 470, ">1000"},
        {eGameMode::TWO_WAY, 300, {9, 2, 24}, true, 360, 520, "350-499"},    // + 25 oncoming
    };
    // This stored camera choice is what the "Camera" event must report as "1".
    prefs().SetInt("Cam", 1);
    prefs().SetInt("GiveRateRelease", 1);  // no rate request in front of the third panel
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.mode));
        Load(c.mode);
        // The recorder outlives the scene, so the events of the previous case have to go before
        // the count of two means anything.
        Events().clear();
        Figures(1.5f, 12.5f, 3, 0.25f, c.bonus);
        // Taken before the run ends, so that the checks compare the gain and do not depend on the
        // balance the case starts with.
        const int before = MemoryManager::Instance->Coin();

        GameManager::GameOver();
        EXPECT_EQ(UIManager::GameState, eGameState::STATE_OVER);
        EXPECT_TRUE(ui().gameoverPopup->activeSelf());
        EXPECT_EQ(ui().distanceLabel->text, "1.50");
        EXPECT_EQ(ui().durationLabel->text, "12.50");
        EXPECT_EQ(ui().parapapLabel->text, "3");
        EXPECT_EQ(ui().distanceMoneyLabel->text, std::to_string(c.money[0]));
        EXPECT_EQ(ui().durationMoneyLabel->text, std::to_string(c.money[1]));
        EXPECT_EQ(ui().parapapMoneyLabel->text, std::to_string(c.money[2]));
        EXPECT_EQ(ui().bonusCoinLabel->text, std::to_string(c.bonus));
        EXPECT_EQ(ui().totalMoneyLabel->text, std::to_string(c.total));
        EXPECT_EQ(ui().totalScoreLabel->text, std::to_string(c.score));
        // Checked in the hierarchy and not on the label alone, because a row can also be hidden by
        // switching off its parent.
        EXPECT_EQ(ui().oppositeLabel->gameObject()->activeInHierarchy(), c.opposite);
        EXPECT_EQ(ui().oppositeScoreLabel->gameObject()->activeInHierarchy(), c.opposite);
        EXPECT_EQ(ui().oppositeMoneyLabel->gameObject()->activeInHierarchy(), c.opposite);
        if (c.opposite) {
            EXPECT_EQ(ui().oppositeScoreLabel->text, "0.25");
            EXPECT_EQ(ui().oppositeMoneyLabel->text, "25");
        }

        ASSERT_EQ(Events().size(), 2u);
        EXPECT_EQ(Events()[0].name, "GameOver");
        EXPECT_EQ(Events()[0].parameters,
                  (std::map<std::string, std::string>{{"Mode", ToString(c.mode)}, {"Coins", c.bucket}}));
        EXPECT_EQ(Events()[1].name, "Camera");
        EXPECT_EQ(Events()[1].parameters, (std::map<std::string, std::string>{{"Camera", "1"}}));

        EXPECT_EQ(MemoryManager::Instance->Coin(), before + c.total);
        // Reads the file back from disk before any frame is stepped, so the save must happen
        // within GameOver itself.
        const auto saved = SaveLoad::ReadFile(dir / "data" / SaveLoad::filename);
        ASSERT_TRUE(saved.has_value());
        // The file keeps the balance in a converted form, so the expected value has to go through
        // the same conversion.
        EXPECT_EQ(saved->coin, MemoryManager::StoredFromBalance(before + c.total)) << "saved at once";

        GameManager::GameOver();  // a second end of the same run
        Frames(2);
        EXPECT_EQ(MemoryManager::Instance->Coin(), before + c.total) << "credited once";
        EXPECT_EQ(Events().size(), 2u);
    }
}

TEST_F(RunFlowTest, OnlyAHigherScoreIsANewBestOfItsMode) {
    struct Case {
        eGameMode mode;
        const char* key;
        // The run scores 400, so a stored 400 is a tie and no new best, while 399 is beaten. With
        // -1 the key is left out, and the first score counts as a best.
        int stored;  // < 0: none yet
        bool best;
    };
    const Case cases[] = {
        {eGameMode::FUEL, "Highscore", 400, false},     {eGameMode::FUEL, "Highscore", 399, true},
        {eGameMode::RUSH, "HighscoreRush", 400, false}, {eGameMode::RUSH, "HighscoreRush", 399, true},
        {eGameMode::TWO_WAY, "HighscoreTwo", -1, true}, {eGameMode::TWO_WAY, "HighscoreTwo", 400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        // All three keys are removed, so a key found under another mode at the end can only have
        // been written by this run.
        for (const char* key : {"Highscore", "HighscoreRush", "HighscoreTwo"}) prefs().DeleteKey(key);
        if (c.stored >= 0) prefs().SetInt(c.key, c.stored);
        Load(c.mode);
        Figures(0.0f, 0.0f, 4, 0.0f, 0);  // a score of 400
        GameManager::GameOver();
        EXPECT_EQ(ui().newHighscore->activeSelf(), c.best);
        EXPECT_EQ(prefs().GetInt(c.key, -1), c.best ? 400 : c.stored);
        for (const char* other : {"Highscore", "HighscoreRush", "HighscoreTwo"})
            if (std::string(other) != c.key) {
                EXPECT_FALSE(prefs().HasKey(other)) << other;
            }
    }
}

// The game-over card says why the run ended: the fuel ran out, or a crash wrecked the bus
// (in TWO_WAY the bar is the bus's health), in the language the player reads.
TEST_F(RunFlowTest, TheGameOverCardSaysWhyTheRunEnded) {
    struct Case {
        eGameMode mode;
        const char* other;  // the vehicle crashed into; null: the fuel runs out
        float x;
        const char* english;
    } cases[] = {{eGameMode::FUEL, nullptr, 0.0f, "Out of fuel!"},
                 {eGameMode::FUEL, "Pertamina", -3.5f, "Crashed! The bus is wrecked."},
                 {eGameMode::TWO_WAY, "Car", 3.5f, "Crashed! The bus is wrecked."}};
    prefs().SetInt("GiveRateRelease", 1);  // the card itself at every game over, no rate request
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        // Chosen before the scene loads, and needed in each pass because the end of the previous
        // one switched to the other language.
        LocalizationManager::SetLocalization(0);
        Load(c.mode);
        PlayerController& bus = *PlayerController::_Instance;
        if (c.other) {
            host::GameObject* v = rt->CreateObject(c.other);
            v->tag = "Vehicle";
            v->transform().localPosition = {c.x, 0.0f, 12.0f};
            host::Collision hit;
            hit.gameObject = v;
            hit.contacts.emplace_back();
            // Well above the crash limit of 55. In fuel mode the tanker needs that to empty the
            // bar; the oncoming car in the two-way mode would do so at any speed.
            PlayerController::Car()->speed = 90.0f;
            bus.OnCollisionEnter(hit);
        } else {
            // Less than the 0.0003 that one frame drains, so the very next frame ends the run.
            bus.health = 0.0001f;  // the last drop of fuel
        }
        Frames(2);
        ASSERT_EQ(UIManager::GameState, eGameState::STATE_OVER);
        EXPECT_EQ(ui().endReasonLabel->text, c.english);
        // a crash asks the renderer for a shake of the camera (drawing only)
        EXPECT_EQ(host::RenderSettings::Current().cameraShake, c.other ? 1.0f : 0.0f);
        // Changed while the card is already showing: the label must update without another game
        // over.
        LocalizationManager::SetLocalization(1);
        EXPECT_NE(ui().endReasonLabel->text, c.english) << "it follows the language";
    }
}

TEST_F(RunFlowTest, CoinBucketsOfTheGameOverEvent) {
    // Both edges of each range are listed, as the lower bound belongs to its bucket. 1000 itself
    // already falls under ">1000", despite the label.
    const std::pair<int, const char*> cases[] = {{0, "0-99"},       {99, "0-99"},       {100, "100-199"},
                                                 {199, "100-199"},  {200, "200-349"},   {349, "200-349"},
                                                 {350, "350-499"},  {499, "350-499"},   {500, "500-999"},
                                                 {999, "500-999"},  {1000, ">1000"},    {250000, ">1000"}};
    // CoinsBucket returns a C string, so the characters have to be compared; EXPECT_EQ would
    // compare pointers.
    for (const auto& [total, bucket] : cases) EXPECT_STREQ(UIManager::CoinsBucket(total), bucket) << total;
}

// Enter during a run presses the notice on screen: the mission banner's button first, then
// the cabin's offer of tilt steering; with neither shown it presses nothing.
TEST_F(RunFlowTest, TheNoticeKeyPressesTheBannerOnScreen) {
    rt->input.motionSensor = true;  // the cabin offers tilt steering only with one
    Load(eGameMode::FUEL);
    EXPECT_EQ(controls().Widget("notice"), nullptr);
    // With nothing to press, the tap must leave the running game as it is.
    controls().Tap("notice");
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);
    // Raised before the cabin view is entered, so both notices are up together and the order of
    // the two taps below can be told apart.
    ui().MissionComplete("DRIVE FOR 80 KM", 500);
    controls().Tap("camera");
    controls().Tap("camera");  // the cabin view offers tilt steering
    CameraFollow& rig = *CameraFollow::Instance;
    ASSERT_TRUE(rig.cabinNotif->activeSelf());
    controls().Tap("notice");
    EXPECT_FALSE(ui().missionGO->activeSelf()) << "the mission banner first";
    EXPECT_TRUE(rig.cabinNotif->activeSelf());
    controls().Tap("notice");
    EXPECT_FALSE(rig.cabinNotif->activeSelf());
    // Pressing the cabin notice accepts the offer and does not merely close it: the steering
    // preference becomes 1, where -1 would mean it was never stored.
    EXPECT_EQ(prefs().GetInt("Steer", -1), 1);
}

// The game-over card's buttons in Tab order: retry (the main one), the garage, the share.
TEST_F(RunFlowTest, TheKeyboardReachesEveryButtonOfTheGameOverCard) {
    Load(eGameMode::FUEL);
    GameManager::GameOver();
    // The focus is read after a frame has been stepped with the card open.
    Frames(1);
    auto focused = [&] {
        host::Button* b = rt->ui().FocusedButton();
        return b ? b->gameObject() : nullptr;
    };
    EXPECT_EQ(focused(), controls().Widget("retry"));
    std::vector<host::GameObject*> walk;
    // Three presses for three buttons: the last one must wrap around to retry, where the walk
    // began.
    for (int i = 0; i < 3; ++i) {
        rt->input.PressKey("Tab");
        Frames(1);
        // Released after each frame, so that the next pass is a new key press and not a held key.
        rt->input.ReleaseKey("Tab");
        walk.push_back(focused());
    }
    EXPECT_EQ(walk, (std::vector<host::GameObject*>{controls().Widget("garage"), controls().Widget("share"),
                                                     controls().Widget("retry")}));
}

TEST_F(RunFlowTest, PanelButtonsRetryGoToTheGarageAndCloseTheMission) {
    Load(eGameMode::RUSH);
    ui().MissionComplete("DRIVE FOR 80 KM", 500);
    EXPECT_TRUE(ui().missionGO->activeSelf());
    EXPECT_EQ(ui().missionDescription->text, "DRIVE FOR 80 KM");
    EXPECT_EQ(ui().missionPrize->text, "500");
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING) << "the banner does not stop the run";
    controls().Tap("mission-ok");
    EXPECT_FALSE(ui().missionGO->activeSelf());

    // retry: the run scene again, fresh
    GameManager::GameOver();
    controls().Tap("retry");
    // The tap only requests the scene; the reload is complete after the next frame.
    Frames(1);
    EXPECT_EQ(rt->activeScene().name(), "Run");
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);
    EXPECT_FALSE(ui().gameoverPopup->activeSelf());

    // the garage: without a menu scene the run starts again, with one the menu loads
    GameManager::GameOver();
    // Cleared so that the "No garage" message found below must come from this tap.
    host::Log::Clear();
    controls().Tap("garage");
    Frames(1);
    EXPECT_EQ(rt->activeScene().name(), "Run");
    EXPECT_TRUE(host::Log::Contains("No garage"));
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);

    // An empty builder is enough, as the test only asks which scene is active. Registering it is
    // what changes the garage button from restarting the run to leaving it.
    rt->RegisterScene(scenes::kMenuSceneName, scenes::kMenuSceneBuildIndex, [](host::Runtime&) {});
    controls().Tap("pause");
    controls().Tap("pause-garage");
    Frames(1);
    EXPECT_EQ(rt->activeScene().name(), "Menu");
}

}  // namespace
