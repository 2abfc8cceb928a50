// The guided first run: lesson order, pauses and the per-mode flags, in the run scene; the
// two "in reach" checks on a small scene of their own.
#include "WorldFixture.h"
#include "common/GamePrinters.h"
#include "common/GameStatics.h"
#include "driving/DrivingFixture.h"
#include "host/AudioRecording.h"
#include "host/Ui.h"
#include "progress/RunStatistics.h"
#include "driving/RunControls.h"
#include "scenes/TrafficBuilder.h"
#include "driving/UIInput.h"
#include "world/AIController.h"
#include "world/AIManager.h"
#include "world/KidGroup.h"
#include "services/LocalizationManager.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The tutorial flags of FUEL, RUSH and TWO_WAY, in that order. The walk goes through all three to
// show that a run writes its own mode's flag and no other.
const char* const kKeys[] = {"FinishTut", "FinishTimerTut", "FinishTwoTut"};

// True only if the object exists and it and its parents are active. An empty reference gives false
// as well, so a check that something is hidden proves little unless the reference is known to be
// set; the walk asserts that first.
bool Shown(const host::Ref<host::GameObject>& g) { return g && g->activeInHierarchy(); }

// ---------------------------------------------------------------- the run scene

class TutorialRunTest : public driving_test::DrivingTest {
protected:
    // The base class has to go first, because it provides the runtime that the run scene is
    // registered with. Load can find the scene by its build index only after that.
    void SetUp() override {
        DrivingTest::SetUp();
        testcommon::ResetGameStatics();
        scenes::RegisterRunScene(*rt);
    }
    void TearDown() override {
        DrivingTest::TearDown();
        testcommon::ResetGameStatics();
    }
    // Starts a run the way the menu would hand it over, with the mode passed in the "Mode"
    // preference, which therefore has to be written before the scene loads. The frame after
    // LoadScene lets the scene come up. Each call looks up the TutorialManager again, since the
    // one found before belongs to the earlier scene; preferences stay, so flags set in one run
    // count in the next.
    void Load(eGameMode mode) {
        prefs().SetInt("Mode", static_cast<int>(mode));
        rt->LoadScene(scenes::kRunSceneBuildIndex);
        Frames(1);
        tut = host::FindObjectOfType<TutorialManager>();
        ASSERT_NE(tut, nullptr);
        ASSERT_NE(PlayerController::Car(), nullptr);
    }
    float BusZ() { return PlayerController::Car()->transform().position().z; }
    // Frames until `done` holds, at most `seconds`; true if it came.
    template <class F>
    bool Until(float seconds, F done) {
        // The condition is tested before each frame, so nothing is stepped if it already holds,
        // and the final call covers the last frame. It is evaluated once more after it came true,
        // so it must have no side effects. Until(0.5f, ...) gives it at most 30 frames.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) && !done(); ++i) Frames(1);
        return done();
    }
    void Tap(const char* name) { RunControls::Find()->Tap(name); }
    host::RecordingBackend& audio() { return *rt->audio().recording(); }

    TutorialManager* tut = nullptr;
};

class TutorialWalk : public TutorialRunTest, public ::testing::WithParamInterface<eGameMode> {};

// A new player's first run: the gas held all the way, and whatever each lesson asks for
// pressed when it shows. Nothing is moved into place: the bus drives up to the kids and to
// the lesson's traffic by itself.
TEST_P(TutorialWalk, HoldingTheGasAndDoingWhatEachLessonAsksFinishesTheTutorial) {
    const eGameMode mode = GetParam();
    const bool rush = mode == eGameMode::RUSH;
    Load(mode);
    EXPECT_FALSE(TutorialManager::FinishTut());

    // the control lesson: the touch hint, and a screen without figures, bars, horn or camera
    EXPECT_TRUE(Shown(tut->control));
    EXPECT_FALSE(Shown(tut->control2) || Shown(tut->control3));
    // The list holds pointers to the references, not the objects, so an unwired field fails the
    // ASSERT instead of passing as hidden.
    for (auto* g : {&tut->health, &tut->timer, &tut->distanceScore, &tut->parapapScore, &tut->highspeedScore,
                    &tut->opposite, &tut->horn, &tut->camera, &tut->parapap, &tut->healthGO, &tut->timerGO}) {
        ASSERT_TRUE(*g) << "wired by the scene";
        EXPECT_FALSE(Shown(*g)) << (*g)->name;
    }
    RunControls::Find()->Hold("gas");
    // The two waits put the 5 s limit between them: the hint is still up at 4.9 s and gone at 5.1
    // s.
    Seconds(4.9f);
    EXPECT_TRUE(Shown(tut->control));
    Seconds(0.2f);
    EXPECT_FALSE(Shown(tut->control)) << "hint gone after 5 s";

    // nothing counts yet: no distance, no fuel drain, no rush clock, no kids or traffic of their own
    const float health = PlayerController::_Instance->health;
    // This brings the run to about 7.7 s, just short of the 8 s (5 s of hint and 3 s more) at
    // which the kid group is due. The bus must have moved more than 50 by now, so the zero
    // distance and the full health and clock come from the tutorial and not from a standing bus.
    Seconds(2.6f);
    EXPECT_GT(BusZ(), 50.0f);
    EXPECT_FLOAT_EQ(ScoreManager::Distance(), 0.0f);
    EXPECT_FLOAT_EQ(PlayerController::_Instance->health, health);
    EXPECT_FLOAT_EQ(UIManager::Instance->TimeLeft(), UIManager::kRushSeconds);
    EXPECT_TRUE(KidManager::Instance->groups.empty()) << "the horn lesson starts 3 s after the hint";
    EXPECT_EQ(RunStatistics::Instance->trafficSpawned, 0);

    // the horn lesson: one kid group ahead; within reach the run pauses with the horn shown
    ASSERT_TRUE(Until(0.5f, [] { return !KidManager::Instance->groups.empty(); })) << "a group at 8 s";
    EXPECT_EQ(KidManager::Instance->groups.size(), 1u);
    KidGroup* group = KidManager::Instance->groups.front().get();
    // Only the gas is held, so the pause can come only from the bus driving up to the group. The
    // group's pointer is taken before the wait and its position is read afterwards, while the run
    // is still paused there.
    ASSERT_TRUE(Until(15.0f, [] { return UIManager::GameState == eGameState::STATE_PAUSE; }));
    EXPECT_LT(std::fabs(group->transform().position().z - BusZ()), TutorialManager::kKidReach);
    EXPECT_TRUE(Shown(tut->parapap));
    EXPECT_TRUE(Shown(tut->horn));
    EXPECT_FALSE(Shown(tut->parapapScore));
    // The gas is still held during the pause, so an unchanged position shows that the pause itself
    // stops the bus.
    const float pausedAt = BusZ();
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(BusZ(), pausedAt) << "the pause holds the bus";
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PAUSE) << "only the horn goes on";

    // the lesson ends on the horn itself, and the tune plays for the kids
    audio().ClearHistory();
    // The history was cleared just before, so Par_1 must come from this tap. It is not cleared
    // again, so the later KlaksonCrash check covers the whole drive from here to the next lesson.
    Tap("horn");
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);
    EXPECT_TRUE(audio().WasStarted("Par_1"));
    EXPECT_FALSE(Shown(tut->parapap));
    EXPECT_TRUE(Shown(tut->parapapScore));
    // The lesson takes its listener off the horn button when it ends; one left behind would run
    // the end of the lesson again at a later press of the horn.
    EXPECT_EQ(tut->hornBtn->onClick.listenerCount(), 0u);

    // the last lesson: ordinary traffic ahead; the bus drives up to it and the run pauses
    // before the bus touches anything
    Frames(1);
    EXPECT_EQ(RunStatistics::Instance->trafficSpawned, 2);
    ASSERT_TRUE(tut->ai);
    ASSERT_TRUE(Until(30.0f, [] { return UIManager::GameState == eGameState::STATE_PAUSE; }))
        << "the lesson's vehicle is met";
    // Asserted a second time because up to 30 s have passed: the vehicle seen before the wait may
    // have been removed, and the reference is read right below.
    ASSERT_TRUE(tut->ai);
    EXPECT_TRUE(tut->ai->CompareTag("Vehicle"));
    // With a reach of 20 the gap must lie between 17 and 20. The lower limit shows that the lesson
    // began within a few frames of the vehicle coming into reach, not late and close to a crash.
    const float dz = tut->ai->transform().position().z - BusZ();
    EXPECT_LT(dz, TutorialManager::kVehicleReach);
    EXPECT_GT(dz, TutorialManager::kVehicleReach - 3.0f) << "caught as it came within reach";
    EXPECT_FLOAT_EQ(PlayerController::_Instance->health, health) << "no crash before the lesson";
    EXPECT_FALSE(audio().WasStarted("KlaksonCrash"));
    EXPECT_EQ(Shown(tut->timer) && Shown(tut->timerGO), rush);
    EXPECT_EQ(Shown(tut->health) && Shown(tut->healthGO), !rush);
    EXPECT_EQ(Shown(tut->fuelHealth), mode == eGameMode::FUEL);
    EXPECT_EQ(Shown(tut->twoHealth), mode == eGameMode::TWO_WAY);
    for (const char* key : kKeys) EXPECT_FALSE(prefs().HasKey(key)) << "not before the last button";

    // RUSH teaches the clock, the other two modes the health bar, so the button that ends the
    // tutorial depends on the mode. Pressing it is what writes the flag.
    Tap(rush ? "tutorial-timer" : "tutorial-health");
    EXPECT_TRUE(TutorialManager::FinishTut());
    // Compares all three keys with the one expected: after a RUSH run FinishTimerTut must exist,
    // while FinishTut and FinishTwoTut must still be absent.
    for (const char* key : kKeys) EXPECT_EQ(prefs().HasKey(key), std::string(key) == TutorialKey(mode)) << key;
    EXPECT_EQ(prefs().GetInt(TutorialKey(mode), 0), 1);
    EXPECT_FALSE(Shown(tut->healthGO) || Shown(tut->timerGO));
    EXPECT_TRUE(Shown(tut->camera) && Shown(tut->distanceScore) && Shown(tut->highspeedScore) && Shown(tut->parapapScore));
    EXPECT_EQ(Shown(tut->opposite), mode == eGameMode::TWO_WAY) << "the oncoming figure only in TWO_WAY";
    EXPECT_GT(AIManager::Instance->cdValue, 0.0f) << "traffic waves from a fresh cool-down";
    EXPECT_EQ((rush ? tut->healthBtn : tut->timerBtn)->onClick.listenerCount(), 0u) << "the other lesson never began";
    EXPECT_EQ((rush ? tut->timerBtn : tut->healthBtn)->onClick.listenerCount(), 0u);

    // back to driving through the countdown
    Seconds(2.9f);
    // The last button does not resume the run at once. A countdown of 3 s follows, still paused at
    // 2.9 s and over at 3.1 s.
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PAUSE);
    Seconds(0.2f);
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);
    Seconds(1.0f);
    EXPECT_GT(ScoreManager::Distance(), 0.0f) << "the run counts now";
    if (rush) {
        EXPECT_LT(UIManager::Instance->TimeLeft(), UIManager::kRushSeconds);
    }

    // the next run of the mode has no tutorial
    Load(mode);
    EXPECT_TRUE(TutorialManager::FinishTut());
    EXPECT_FALSE(Shown(tut->control));
    EXPECT_TRUE(Shown(tut->camera) && Shown(tut->horn));
}

INSTANTIATE_TEST_SUITE_P(Modes, TutorialWalk, ::testing::Values(eGameMode::FUEL, eGameMode::RUSH, eGameMode::TWO_WAY),
                         [](const auto& info) { return std::string(ToString(info.param)); });

// Traffic that outruns a dawdling bus is removed; the lesson's vehicles come again, so a
// bus that stopped for a minute after the horn lesson still meets one.
TEST_F(TutorialRunTest, ABusThatStopsAfterTheHornLessonStillMeetsItsVehicle) {
    Load(eGameMode::FUEL);
    RunControls::Find()->Hold("gas");
    // The first pause is the horn lesson's; 20 s leave room for the 8 s until the group appears
    // and the drive up to it.
    ASSERT_TRUE(Until(20.0f, [] { return UIManager::GameState == eGameState::STATE_PAUSE; }));
    Tap("horn");
    // The gas goes before the brake is held, so the two do not work against each other. The bus
    // has to come to a full stop, checked below as exactly 0, for the traffic ahead to get away
    // from it.
    RunControls::Find()->Release("gas");
    RunControls::Find()->Hold("brake");
    Seconds(60.0f);
    EXPECT_EQ(PlayerController::Car()->speed, 0.0f);
    EXPECT_GT(RunStatistics::Instance->trafficSpawned, 2) << "the first two outran the bus and were replaced";
    EXPECT_LE(AIManager::Instance->totalAI, 2) << "and the road holds no more than the lesson's two";
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);
    RunControls::Find()->Release("brake");
    RunControls::Find()->Hold("gas");
    // Once the bus moves again, the next pause must be the vehicle lesson, reached with a
    // replacement vehicle. Its popup is checked right after, so another cause of a pause would not
    // pass.
    ASSERT_TRUE(Until(40.0f, [] { return UIManager::GameState == eGameState::STATE_PAUSE; }));
    EXPECT_TRUE(Shown(tut->healthGO));
    Tap("tutorial-health");
    EXPECT_TRUE(prefs().HasKey("FinishTut"));
}

// The first run with the keyboard alone: the gas as the Up key holds it, Space for the horn
// lesson, Enter for the last lesson, and the pause panel worked with the arrows and Enter.
TEST_F(TutorialRunTest, TheKeyboardAlonePlaysTheTutorialAndWorksThePausePanel) {
    Load(eGameMode::FUEL);
    // Presses a key as a player would. The frame between press and release lets the game see the
    // key down, and the device is set first because the game follows the one last used.
    auto key = [&](const char* k) {
        rt->input.lastDevice = host::InputDevice::Keyboard;
        rt->input.PressKey(k);
        Frames(1);
        rt->input.ReleaseKey(k);
    };
    RunControls::Find()->Hold("gas");
    ASSERT_TRUE(Until(20.0f, [] { return UIManager::GameState == eGameState::STATE_PAUSE; }));
    EXPECT_EQ(rt->ui().FocusedButton(), tut->hornBtn.get()) << "the horn lesson asks for the horn";
    audio().ClearHistory();
    key("Space");
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);
    EXPECT_TRUE(audio().WasStarted("Par_1"));
    EXPECT_FALSE(Shown(tut->parapap));

    ASSERT_TRUE(Until(30.0f, [] { return UIManager::GameState == eGameState::STATE_PAUSE; }));
    ASSERT_TRUE(Shown(tut->healthGO));
    // No button is named here: Enter works the button that has the focus, so the saved flag shows
    // that the lesson's popup gave its own button the focus.
    key("Return");
    EXPECT_TRUE(prefs().HasKey("FinishTut"));
    EXPECT_EQ(rt->ui().OpenFocusGroup(), nullptr) << "no popup while driving: Space is the horn again";
    // Long enough to pass the 3 s countdown after the lesson; the pause panel can then be opened
    // from a running game.
    Seconds(3.2f);
    ASSERT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);

    Tap("pause");  // the P key
    host::GameObject* resume = RunControls::Find()->Widget("resume");
    host::GameObject* garage = RunControls::Find()->Widget("pause-garage");
    ASSERT_TRUE(resume && resume->activeInHierarchy());
    EXPECT_EQ(rt->ui().FocusedButton()->gameObject(), resume);
    key("Down");
    EXPECT_EQ(rt->ui().FocusedButton()->gameObject(), garage);
    // The focus has to be back on the resume button before Enter, otherwise the garage button
    // would be pressed instead. Resuming then goes through the countdown again, hence the second
    // 3.2 s.
    key("Up");
    key("Return");
    EXPECT_FALSE(resume->activeInHierarchy()) << "resumed";
    Seconds(3.2f);
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING);
}

// What the player is told to press follows the device in use: the first lesson's sentence
// and the key caps on the run's controls, in both languages.
TEST_F(TutorialRunTest, TheFirstLessonAndTheControlsNameTheDeviceInUse) {
    Load(eGameMode::FUEL);
    ASSERT_TRUE(Shown(tut->control));
    const host::Text* sentence = tut->control->Find("TutorialControlTouchContent/TutorialControlTouchContentText")
                                     ->GetComponent<host::Text>();
    host::GameObject* gasCap = UIManager::Instance->gas->gameObject()->Find("KeyCap");
    host::GameObject* pauseCap = RunControls::Find()->Widget("pause")->Find("KeyCap");  // the horn waits for its lesson
    ASSERT_TRUE(sentence && gasCap && pauseCap);
    auto capText = [](host::GameObject* cap) { return cap->Find("Key")->GetComponent<host::Text>()->text; };
    // One row is a device and a language (0 English, 1 Indonesian) with a piece of the sentence
    // and the two key caps expected. A null cap means that it must be hidden, as with the pointer,
    // where there is no key to name.
    struct Case {
        host::InputDevice device;
        int language;
        const char* says;
        const char* gas;
        const char* pause;
    } cases[] = {
        {host::InputDevice::Pointer, 0, "Hold \u25C0 or \u25B6 to steer.", nullptr, nullptr},
        {host::InputDevice::Keyboard, 0, "Steer with A or LEFT and D or RIGHT.\nHold W or UP for gas", "W", "P"},
        {host::InputDevice::Gamepad, 0, "the left stick, D-PAD LEFT and D-PAD RIGHT.\nHold D-PAD UP or RT for gas", "RT", "START"},
        {host::InputDevice::Keyboard, 1, "Tahan W atau UP untuk gas", "W", "P"},
        {host::InputDevice::Pointer, 1, "Tahan \u25C0 atau \u25B6", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        rt->input.lastDevice = c.device;
        LocalizationManager::SetLocalization(c.language);
        // Device and language are only set above; the frame lets the sentence and the caps take
        // them up before they are read. The sentence is searched for a piece of text, since it
        // holds more than what each row lists.
        Frames(1);
        EXPECT_NE(sentence->text.find(c.says), std::string::npos) << sentence->text;
        EXPECT_EQ(gasCap->activeSelf(), c.gas != nullptr);
        EXPECT_EQ(pauseCap->activeSelf(), c.pause != nullptr);
        if (c.gas) {
            EXPECT_EQ(capText(gasCap), c.gas);
        }
        if (c.pause) {
            EXPECT_EQ(capText(pauseCap), c.pause);
        }
    }
    // a key changed on the Controls page is the key named
    rt->bindings.Assign("gas", host::BindingDevice::Keyboard, 0, "G");
    rt->input.lastDevice = host::InputDevice::Keyboard;
    LocalizationManager::SetLocalization(0);
    Frames(1);
    EXPECT_NE(sentence->text.find("Hold G or UP for gas"), std::string::npos) << sentence->text;
    EXPECT_EQ(capText(gasCap), "G");
}

// The lesson's vehicles are ordinary cars: the fuel tanker would end a first run at the
// first touch, and a traffic bus is not what the lesson shows.
TEST(TutorialTraffic, TheLessonsTemplatesAreOrdinaryCars) {
    // Both the built-in values and the loaded ones are checked, so neither a changed default nor a
    // changed data file can put an unsuitable vehicle in the lesson. The ids are positions in the
    // vehicle list, so reordering that list changes what the lesson shows.
    const scenes::TrafficTuning tunings[] = {scenes::TrafficTuning(), scenes::TrafficTuning::Load()};
    for (const scenes::TrafficTuning& t : tunings) {
        for (const int id : {TutorialManager::kFirstVehicle, TutorialManager::kSecondVehicle}) {
            ASSERT_LT(static_cast<size_t>(id), t.vehicles.size());
            const scenes::TrafficTuning::Vehicle& v = t.vehicles[static_cast<size_t>(id)];
            EXPECT_EQ(v.name.find("Pertamina"), std::string::npos) << id;
            EXPECT_FALSE(v.bus) << v.name;
            EXPECT_EQ(v.kind, "traffic_car") << v.name;
        }
        EXPECT_NE(t.vehicles.back().name.find("Pertamina"), std::string::npos) << "the tanker stays the rare last one";
    }
}

// A run's starting preferences and what it should show. The hint matters only where a tutorial is
// expected; in the other rows none of the three may show, and the 0 there has no effect.
struct RunCase {
    const char* name;
    std::vector<const char*> done;  // keys present before the run
    eGameMode mode;
    int steer;
    bool tutorial;
    int hint;  // 0 control, 1 control2, 2 control3
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class TutorialRuns : public TutorialRunTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(TutorialRuns, TheModesFlagAloneDecides) {
    const RunCase& c = GetParam();
    // Flags and steering method are written before Load, so the scene starts with them. The loop
    // over the hints then demands exactly one in a tutorial run and none otherwise.
    for (const char* key : c.done) prefs().SetInt(key, 1);
    prefs().SetInt("Steer", c.steer);
    Load(c.mode);
    EXPECT_EQ(TutorialManager::FinishTut(), !c.tutorial);
    EXPECT_EQ(Shown(tut->camera), !c.tutorial);
    const host::Ref<host::GameObject>* hints[] = {&tut->control, &tut->control2, &tut->control3};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Shown(*hints[i]), c.tutorial && i == c.hint) << "hint " << i;
    if (c.tutorial) return;
    EXPECT_GT(AIManager::Instance->cdValue, 0.0f) << "traffic from the start";
    // Twelve seconds go past the 8 s at which the horn lesson would bring its kid group. The state
    // is checked after each frame, so even a short pause is caught.
    for (int i = 0; i < 12 * 60; ++i) {
        Frames(1);
        ASSERT_EQ(UIManager::GameState, eGameState::STATE_PLAYING) << "no lesson pauses the run";
    }
    EXPECT_FALSE(Shown(tut->parapap) || Shown(tut->healthGO) || Shown(tut->timerGO));
    EXPECT_TRUE(Shown(tut->horn) && Shown(tut->distanceScore));
    EXPECT_FALSE(tut->ai) << "no lesson traffic";
}

// Steering methods 0, 1 and 2 give hints 0, 1 and 2, and an unknown one such as 7 falls to the
// last. RushAfterFuel and TwoWayAfterTheOthers carry flags of other modes and still get a
// tutorial. The names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Flags, TutorialRuns,
    ::testing::Values(RunCase{"SecondFuelRun", {"FinishTut"}, eGameMode::FUEL, 0, false, 0},
                      RunCase{"RushAfterFuel", {"FinishTut"}, eGameMode::RUSH, 0, true, 0},
                      RunCase{"SecondRushRun", {"FinishTimerTut"}, eGameMode::RUSH, 0, false, 0},
                      RunCase{"TwoWayAfterTheOthers", {"FinishTut", "FinishTimerTut"}, eGameMode::TWO_WAY, 1, true, 1},
                      RunCase{"SecondTwoWayRun", {"FinishTwoTut"}, eGameMode::TWO_WAY, 0, false, 0},
                      RunCase{"WheelHint", {}, eGameMode::FUEL, 2, true, 2},
                      RunCase{"UnknownMethodShowsTheWheelHint", {}, eGameMode::RUSH, 7, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the checks alone

class TutorialCheckTest : public worldtest::WorldFixture {
protected:
    // Builds only what the two checks touch: a standing bus at z = 1000, a KidManager and the
    // popups and figures they show. All four objects start hidden, so one that is shown later was
    // shown by a check.
    void SetUp() override {
        WorldFixture::SetUp();
        host::BuildScope build;
        MakeBus(0, glm::vec3(0.0f, 0.0f, 1000.0f));
        kids = rt->CreateObject("Kids")->AddComponent<KidManager>();
        tut = rt->CreateObject("Tutorial")->AddComponent<TutorialManager>();
        tut->parapap = rt->CreateObject("ParapapPopup");
        tut->horn = rt->CreateObject("Horn");
        tut->health = rt->CreateObject("Health");
        tut->healthGO = rt->CreateObject("HealthPopup");
        for (auto* g : {&tut->parapap, &tut->horn, &tut->health, &tut->healthGO}) (*g)->SetActive(false);
        prefs().SetInt("Mode", static_cast<int>(eGameMode::FUEL));
    }
    // The group stands 18 to the side of the bus, which matters for the case of 99: in a straight
    // line it would be about 100.6 away and out of reach, so the check must measure along the road
    // alone.
    host::GameObject* Group(float z) {
        host::BuildScope build;
        host::GameObject* g = rt->CreateObject("Group");
        g->transform().localPosition = {18.0f, 0.0f, z};
        g->AddComponent<KidGroup>();
        return g;
    }
    void Step() { rt->Step(1.0f / 60.0f); }

    KidManager* kids = nullptr;
    TutorialManager* tut = nullptr;
};

TEST_F(TutorialCheckTest, TheKidGroupIsInReachWithin100EitherWay) {
    struct Case {
        float dz;
        bool pause;
    };
    // The limit is exclusive on both sides: 99 and -99 pause the run, 100 and -100 do not. State
    // and popup are put back for each case because a run already paused would keep the check from
    // acting.
    for (const Case c : {Case{150.0f, false}, Case{100.0f, false}, Case{99.0f, true}, Case{-99.0f, true},
                         Case{-100.0f, false}, Case{-300.0f, false}}) {
        UIManager::GameState = eGameState::STATE_PLAYING;
        tut->parapap->SetActive(false);
        host::GameObject* g = Group(1000.0f + c.dz);
        Step();
        tut->CheckParapap();
        EXPECT_EQ(UIManager::GameState == eGameState::STATE_PAUSE, c.pause) << c.dz;
        EXPECT_EQ(Shown(tut->parapap), c.pause);
        EXPECT_EQ(Shown(tut->horn), c.pause);
        // The group goes at once, so the next case measures its own group and not this one.
        host::DestroyImmediate(g);
        tut->horn->SetActive(false);
    }
    UIManager::GameState = eGameState::STATE_PLAYING;
    tut->parapap->SetActive(false);
    tut->CheckParapap();
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING) << "no group: the lesson waits";
}

TEST_F(TutorialCheckTest, ARunPausedOrOverIsNotTakenOverByALesson) {
    Group(1010.0f);
    host::GameObject* v = nullptr;
    {
        host::BuildScope build;
        v = rt->CreateObject("Car");
        v->tag = "Vehicle";
        // Ten ahead, like the kid group, so both lessons are in reach and only the game state can
        // hold them back. The car's components are disabled so that it stays there.
        v->transform().localPosition = {-10.5f, 0.0f, 1010.0f};
        v->AddComponent<CarControl>()->SetEnabled(false);
        v->AddComponent<AIController>()->SetEnabled(false);
    }
    Step();
    for (const eGameState state : {eGameState::STATE_OVER, eGameState::STATE_PAUSE}) {
        UIManager::GameState = state;
        tut->CheckParapap();
        tut->CheckHealth();
        EXPECT_EQ(UIManager::GameState, state);
        EXPECT_FALSE(Shown(tut->parapap) || Shown(tut->healthGO)) << "both wait for the run to go on";
    }
    UIManager::GameState = eGameState::STATE_PLAYING;
    // Only this check is called now. CheckParapap would find its group as well and pause the run,
    // after which CheckHealth would stay quiet.
    tut->CheckHealth();
    EXPECT_TRUE(Shown(tut->healthGO)) << "and then act";
}

TEST_F(TutorialCheckTest, TheVehicleIsInReachWhenLessThan20Ahead) {
    tut->CheckHealth();
    EXPECT_EQ(UIManager::GameState, eGameState::STATE_PLAYING) << "no vehicle: the lesson waits";
    host::GameObject* v = nullptr;
    {
        host::BuildScope build;
        v = rt->CreateObject("Car");
        v->tag = "Vehicle";
        v->AddComponent<CarControl>()->SetEnabled(false);
        v->AddComponent<AIController>()->SetEnabled(false);
    }
    // The frame after building the car lets it take its place in the scene before the checks look
    // for it. Its position does not matter yet, as each case below sets it.
    Step();
    struct Case {
        float dz;
        bool pause;
    };
    // Unlike the kid group's, this reach has no limit behind: the gap is taken with its sign, so a
    // vehicle 100 behind the bus still counts as met. At 19 ahead and 10.5 to the side the
    // straight line would be about 21.7, so again the distance along the road decides.
    for (const Case c : {Case{50.0f, false}, Case{20.0f, false}, Case{19.0f, true}, Case{-100.0f, true}}) {
        UIManager::GameState = eGameState::STATE_PLAYING;
        tut->health->SetActive(false);
        tut->healthGO->SetActive(false);
        v->transform().SetPosition({-10.5f, 0.0f, 1000.0f + c.dz});
        tut->CheckHealth();
        EXPECT_EQ(UIManager::GameState == eGameState::STATE_PAUSE, c.pause) << c.dz;
        EXPECT_EQ(Shown(tut->health) && Shown(tut->healthGO), c.pause) << c.dz;
        // The vehicle is remembered in every case, also when it is still too far away to pause the
        // run.
        EXPECT_EQ(tut->ai.get(), v->GetComponent<AIController>());
    }
}

}  // namespace
