/*
 * Runs the on-screen side of a run: it picks the active control set, feeds gas, brake and steering
 * into the bus, and moves the run between playing, paused and over. Update and FixedUpdate check
 * GameState, which SetPause, the resume countdown and GameOver change. A game over fills in the
 * summary, credits the coins, then leads through the rating request or the double-coin offer to
 * the game-over panel. The revive and double-coin rewards share one advert-finished event and are
 * told apart by their slots, so a handler is added when its offer opens and removed once that
 * offer is settled.
 */
#include "services/AccessibilityOptions.h"
#include "driving/UIManager.h"

#include "driving/AndroidBackButtonHandler.h"
#include "driving/CameraFollow.h"
#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/RunRules.h"
#include "driving/ScoreManager.h"
#include "driving/SteeringWheel.h"
#include "driving/UIInput.h"
#include "host/Analytics.h"
#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "host/StaticResets.h"
#include "host/Ui.h"
#include "host/WebAddress.h"
#include "services/AdMobController.h"
#include "services/LocalizationManager.h"
#include "services/LocalizedText.h"
#include "services/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

host::Ref<UIManager> UIManager::Instance;
const host::StaticReset kStatics("UIManager", &UIManager::ResetStatics);

namespace {
void Show(host::GameObject* g, bool shown) {
    if (g) g->SetActive(shown);
}
void Show(const host::Ref<host::GameObject>& g, bool shown) { Show(g.get(), shown); }
void SetText(const host::Ref<host::Text>& label, std::string text) {
    if (label) label->text = std::move(text);
}
// The banner advert is shown and hidden only where there is one.
void Banner(AdMobController* ads, bool shown) {
    if (!ads) return;
    if (shown) ads->ShowBannerAd();
    else ads->HideBannerAd();
}
// The back key stands in for one button at a time, so each panel that opens or closes has to point
// it at the button that now fits.
void PointBackKeyAt(const host::Ref<host::Button>& button) { AndroidBackButtonHandler::RegisterActionButton(button.get()); }
}  // namespace

void UIManager::Awake() { Instance = this; }

void UIManager::OnEnable() {
    RunOver::OnGameOver.Add(this, [this] { GameOver(); });
    // the double-coin panel's buttons: watch the advert, or take back the offer
    if (doubleButton)
        doubleButton->onClick.AddListener(this, [] {
            if (AdMobController::Instance) AdMobController::Instance->ShowRewardedAd();
        });
    // Declining removes only the double-coin handler, so an advert that finishes afterwards no
    // longer doubles the coins.
    if (cancelOfferButton)
        cancelOfferButton->onClick.AddListener(this, [] { AdMobController::rewardAdFinish.Remove(Instance.get(), kDoubleSlot); });
    MissionNews::onComplete.Add(this, [this](const MissionNotice& mission) { MissionComplete(mission); });
}

void UIManager::OnDisable() {
    RunOver::OnGameOver.Remove(this);
    if (doubleButton) doubleButton->onClick.RemoveAllListeners();
    if (cancelOfferButton) cancelOfferButton->onClick.RemoveListener(this);
    AdMobController::rewardAdFinish.RemoveAll(this);
    MissionNews::onComplete.Remove(this);
}

void UIManager::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
}

void UIManager::Start() {
    ToggleControl();
    host::Runtime::Current().targetFrameRate = kFrameRate;
    rateUIShown = false;
    Banner(AdMobController::Instance.get(), false);
}

// Steer 0 selects the touch buttons, 1 the tilt set and any other value the wheel. Each set has
// its own gas and brake, so the two references are switched along with the visible set and Update
// need not know which one is active.
void UIManager::ToggleControl() {
    const int steer = host::Runtime::Current().prefs().GetInt("Steer", 0);
    Show(touchInput, steer == 0);
    Show(accelInput, steer == 1);
    Show(wheelInput, steer != 0 && steer != 1);
    if (steer == 0) {
        gas = gasInput;
        brake = brakeInput;
    } else if (steer == 1) {
        gas = gasInput2;
        brake = brakeInput2;
    } else {
        gas = gasInput3;
        brake = brakeInput3;
    }
    // one-handed play: the gas may latch, and the brake lets it go
    const AccessibilityOptions::GasMode mode = AccessibilityOptions::Gas();
    const UIInput::Latch latch = mode == AccessibilityOptions::GasMode::Toggle      ? UIInput::Latch::Toggle
                                 : mode == AccessibilityOptions::GasMode::Automatic ? UIInput::Latch::Automatic
                                                                                    : UIInput::Latch::None;
    // All three gas buttons get the latch, not just the visible one, so a later change of steering
    // method finds it already in place.
    for (const host::Ref<UIInput>* g : {&gasInput, &gasInput2, &gasInput3})
        if (*g) {
            (*g)->interruptBy = g == &gasInput ? brakeInput : g == &gasInput2 ? brakeInput2 : brakeInput3;
            // Without this skip, calling the method again with the same setting would let go a gas
            // that is held or latched.
            if ((*g)->latch == latch) continue;
            (*g)->latch = latch;
            (*g)->isPressed = false;  // a latch switched off lets go
        }
}

void UIManager::Update() {
    CarControl* car = PlayerController::Car();
    // While paused or over nothing is written, so the car keeps the last inputs it was given.
    if (!car || GameState == eGameState::STATE_PAUSE || GameState == eGameState::STATE_OVER) return;

    // gas and brake; a held brake overrides the gas, a released one no longer acts
    if (gas) car->verticalInput = gas->value;
    // The flag decides, not the value: a released brake still ramps down for a while, and testing
    // the value would keep overriding the gas. With gas at 0.6 and a held brake at 0.25 the axis
    // becomes -0.25.
    const bool braking = brake && brake->isPressed;
    if (braking) car->verticalInput = -brake->value;

    // The left lamp's state stands for both, so the lamps are switched only when braking starts or
    // ends. Without a left lamp the right one is not touched either.
    if (car->brakeLampLeft && car->brakeLampLeft->activeSelf() != braking) {
        car->brakeLampLeft->SetActive(braking);
        if (car->brakeLampRight) car->brakeLampRight->SetActive(braking);
    }

    // steering, by a fresh read of the method: a changed preference acts at once
    const int steer = host::Runtime::Current().prefs().GetInt("Steer", 0);
    if (steer == 1) {
        // The gain comes before the clamp, so a tilt beyond full lock is cut to 1, and the dead
        // zone below is measured on the amplified value rather than on the raw tilt.
        float c = std::clamp(host::Runtime::Current().input.acceleration.x * kTiltGain, -1.0f, 1.0f);
        if (std::fabs(c) <= kTiltDeadZone) c = 0.0f;
        accelerometerInput.x = c;
        car->horizontalInput = c;
    } else if (steer != 0) {
        car->horizontalInput = SteeringWheel::SteerValue();
    } else if (leftInput && leftInput->isPressed) {
        car->horizontalInput = -leftInput->value;  // with both held, left wins
    } else if (rightInput && rightInput->isPressed) {
        car->horizontalInput = rightInput->value;
    } else if (car->horizontalInput >= 0.0f) {
        // after a release the axis follows the ramp-down of the button last in use
        car->horizontalInput = rightInput ? rightInput->value : 0.0f;
    } else {
        // The sign of the last input tells which button was in use. An axis at -0.4 keeps
        // following the left button down to 0, and from there the branch above takes over with the
        // right button.
        car->horizontalInput = leftInput ? -leftInput->value : 0.0f;
    }

    // The cabin wheel is turned only while it is visible, from the same axis the car has just been
    // given, so it matches whichever steering method is in use.
    if (CameraFollow* rig = CameraFollow::Instance.get();
        rig && rig->cabinSteer && rig->cabinSteer->activeInHierarchy())
        rig->cabinSteer->transform().SetLocalEulerAngles({0.0f, 0.0f, -kCabinWheelTurn * car->horizontalInput});
}

void UIManager::SetPause() {
    GameState = eGameState::STATE_PAUSE;
    Banner(AdMobController::Instance.get(), true);
}

// Regaining focus does nothing, so the player has to resume by hand. A run that is already paused
// or over does not get a second press.
void UIManager::OnApplicationFocus(bool hasFocus) {
    // leaving the game mid-run presses the pause button for the player
    if (!hasFocus && GameState == eGameState::STATE_PLAYING && pauseButton) pauseButton->onClick.Invoke();
}

// GameState is left alone here: the run stays paused through the count, and the countdown itself
// sets it back to playing.
void UIManager::Resume() {
    Banner(AdMobController::Instance.get(), false);
    StopCoroutine(countdown_);  // a second resume starts the count again rather than running two
    countdown_ = StartCoroutine(Countdown());
}

host::Routine UIManager::Countdown() {
    host::GameObject* panel = timingLabel && timingLabel->gameObject()->parent() ? timingLabel->gameObject()->parent()
                                                                                 : nullptr;
    // The routine is suspended across several waits, so the panel is held by reference and tested
    // again before it is hidden.
    host::Ref<host::GameObject> panelRef(panel);
    auto say = [this](const char* text) {
        if (timingLabel) timingLabel->text = text;
    };
    if (panelRef) panelRef->SetActive(true);
    say("3");
    co_await host::Wait(1.0f);
    say("2");
    co_await host::Wait(1.0f);
    say("1");
    co_await host::Wait(1.0f);
    say("GO!");
    // a run that ended meanwhile stays over
    if (GameState != eGameState::STATE_OVER) GameState = eGameState::STATE_PLAYING;
    // The run is already playing at this point; only the panel with "GO!" lingers for half a
    // second more.
    co_await host::Wait(0.5f);
    if (panelRef) panelRef->SetActive(false);
}

void UIManager::FixedUpdate() {
    // The clock runs only in rush mode, with the tutorial finished and the run playing, so pauses
    // and the resume countdown cost no time.
    if (!TutorialState::finishTut || RunMode::MODE != eGameMode::RUSH || GameState != eGameState::STATE_PLAYING ||
        timer <= 0.0f)
        return;
    timer -= host::Time::deltaTime();
    if (timerImage) timerImage->fillAmount = timer / kRushSeconds;
    // The guard above returns once the timer is at or below zero, so this fires only in the step
    // that crosses it.
    if (timer <= 0.0f) RunOver::GameOver();
}

void UIManager::SetUI(eGameMode mode) {
    // before the mode's tutorial is played, its lessons reveal the bars
    if (!TutorialDone(mode)) return;
    PlayerController* bus = PlayerController::_Instance.get();
    // The parent is switched rather than the bar itself, so whatever surrounds the bar goes with
    // it. Rush mode shows the clock in place of the health bar.
    if (bus && bus->healthBar) Show(bus->healthBar->gameObject()->parent(), mode != eGameMode::RUSH);
    if (timerImage) Show(timerImage->gameObject()->parent(), mode == eGameMode::RUSH);
}

// Only the press sounds the horn; a call with false changes nothing.
void UIManager::ToggleHonk(bool honk) {
    if (honk && PlayerController::_Instance) PlayerController::_Instance->Honking();
}

void UIManager::MissionComplete(const MissionNotice& mission) {
    // the sentence in both languages, so the panel follows a language change
    if (auto* l = missionDescription ? missionDescription->GetComponent<LocalizedText>() : nullptr)
        l->localizedText = {mission.english, mission.indonesian};
    // The pair has to be stored before this call. The other overload looks for the sentence in
    // that list and, if it is not there, replaces the list with the one sentence twice.
    MissionComplete(LocalizationManager::Localization() != LocalizationManager::kEnglish ? mission.indonesian : mission.english,
                    mission.prize);
}

void UIManager::MissionComplete(const std::string& description, int prize) {
    // a sentence given in one language only stays as it is after a language change
    if (auto* l = missionDescription ? missionDescription->GetComponent<LocalizedText>() : nullptr)
        if (std::find(l->localizedText.begin(), l->localizedText.end(), description) == l->localizedText.end())
            l->localizedText = {description, description};
    SetText(missionDescription, description);
    SetText(missionPrize, std::to_string(prize));
    Show(missionGO, true);
}

// ---------------------------------------------------------------- revive

void UIManager::ReviveOffer() {
    // The slot lets this handler be removed later without disturbing one registered for the
    // double-coin offer.
    AdMobController::rewardAdFinish.Add(this, [this] { Revive(); }, kReviveSlot);
    isOfferRevive = true;  // offered at most once per run scene
    SetPause();
    Show(reviveOffer, true);
    // While the offer is open, the back key declines it instead of pausing.
    PointBackKeyAt(reviveDeclineButton);
}

// Nothing is revived here: Revive runs when the advert-finished event fires. With no advert ready
// the click does nothing and the offer stays open.
void UIManager::AcceptReviveOffer() {
    if (AdMobController::IsRewardAvailable()) AdMobController::Instance->ShowRewardedAd();
}

void UIManager::Revive() {
    Show(reviveOffer, false);
    // Half of the maximum is passed on, for example 50 when maxHealth is 100.
    if (PlayerController* bus = PlayerController::_Instance.get()) bus->RefillHealth(bus->maxHealth * 0.5f);
    Resume();
    // Removed once used, so a later advert in the same run cannot revive the bus again.
    AdMobController::rewardAdFinish.Remove(this, kReviveSlot);
    offers_.revive = "accepted";
    PointBackKeyAt(pauseButton);
}

void UIManager::RejectReviveOffer() {
    Show(reviveOffer, false);
    // The handler goes before the run is ended, so an advert that finishes afterwards cannot bring
    // the run back.
    AdMobController::rewardAdFinish.Remove(this, kReviveSlot);
    offers_.revive = "declined";
    RunOver::GameOver();
}

bool UIManager::IsRewardAdAvailable() { return AdMobController::IsRewardAvailable(); }

int UIManager::TotalMoney() {
    const bool twoWay = RunMode::MODE == eGameMode::TWO_WAY;
    // The first operand is 64-bit, which makes every addition 64-bit, so large parts cannot
    // overflow before the clamp brings the sum back into int range. Oncoming-lane coins count in
    // two-way mode only.
    const int64_t sum = int64_t{ScoreManager::DurationMoney()} + ScoreManager::DistanceMoney() +
                        ScoreManager::ParapapMoney() + (twoWay ? ScoreManager::OppositeMoney() : 0) +
                        ScoreManager::BonusCoin();
    return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The first matching bound wins: 350 fails the test for less than 350 and lands in "350-499". A
// negative total falls into the lowest bucket.
const char* UIManager::CoinsBucket(int total) {
    if (total < 100) return "0-99";
    if (total < 200) return "100-199";
    if (total < 350) return "200-349";
    if (total < 500) return "350-499";
    if (total > 999) return ">1000";
    return "500-999";
}

const char* UIManager::HighscoreKey(eGameMode mode) {
    switch (mode) {
        case eGameMode::FUEL: return "Highscore";
        case eGameMode::TWO_WAY: return "HighscoreTwo";
        default: return "HighscoreRush";
    }
}

UIManager::eRunEnd UIManager::RunEnd() const {
    // The clock is checked first, so a crash in the same step as the timeout is still reported as
    // time up. Below, a missing bus counts as a crash.
    if (RunMode::MODE == eGameMode::RUSH && timer <= 0.0f) return eRunEnd::TIME_UP;
    const PlayerController* bus = PlayerController::_Instance.get();
    if (RunMode::MODE == eGameMode::FUEL && bus && !bus->crashedLast) return eRunEnd::OUT_OF_FUEL;
    return eRunEnd::CRASHED;
}

std::vector<std::string> UIManager::RunEndText(eRunEnd end) {
    switch (end) {
        case eRunEnd::TIME_UP: return {"Time is up!", "Waktu habis!"};
        case eRunEnd::OUT_OF_FUEL: return {"Out of fuel!", "Bahan bakar habis!"};
        case eRunEnd::CRASHED: break;
    }
    // Placed after the switch so that a value outside the enum also gets a text. The order is
    // English, then Indonesian, as in the mission sentences.
    return {"Crashed! The bus is wrecked.", "Tabrakan! Busmu rusak berat."};
}

void UIManager::GameOver() {
    // The summary runs once per run scene: a second game-over event (the clock and a
    // crash in the same step) must not credit the coins again.
    if (summaryShown_) return;
    summaryShown_ = true;
    // Set before the summary is filled in: Update and FixedUpdate stop acting on the run, and a
    // countdown still in progress will not switch it back to playing.
    GameState = eGameState::STATE_OVER;
    const eGameMode mode = RunMode::MODE;
    const bool twoWay = mode == eGameMode::TWO_WAY;

    if (endReasonLabel) {
        // a bilingual label: it follows a language change on the card
        const std::vector<std::string> why = RunEndText(RunEnd());
        if (auto* words = endReasonLabel->GetComponent<LocalizedText>()) {
            words->localizedText = why;
            words->SetText(LocalizationManager::Localization());
        } else {
            // A label without the component gets the current language once and does not follow a
            // later change.
            endReasonLabel->text = LocalizationManager::Pick(why, LocalizationManager::Localization());
        }
    }
    SetText(distanceLabel, F2(ScoreManager::Distance()));
    SetText(durationLabel, F2(ScoreManager::Duration()));
    SetText(parapapLabel, std::to_string(ScoreManager::Parapap()));
    if (twoWay) {
        if (oppositeLabel) Show(oppositeLabel->gameObject(), true);
        if (oppositeScoreLabel) Show(oppositeScoreLabel->gameObject(), true);
        SetText(oppositeScoreLabel, F2(ScoreManager::OppositeDistance()));
        if (oppositeMoneyLabel) Show(oppositeMoneyLabel->gameObject()->parent(), true);
        SetText(oppositeMoneyLabel, std::to_string(ScoreManager::OppositeMoney()));
    }
    SetText(distanceMoneyLabel, std::to_string(ScoreManager::DistanceMoney()));
    SetText(durationMoneyLabel, std::to_string(ScoreManager::DurationMoney()));
    SetText(parapapMoneyLabel, std::to_string(ScoreManager::ParapapMoney()));
    SetText(bonusCoinLabel, std::to_string(ScoreManager::BonusCoin()));

    // Worked out once, so the labels, the credit and the analytics bucket all use the same figure.
    const int total = TotalMoney();
    SetText(totalMoneyLabel, std::to_string(total));
    // the card counts the run's coins up to this figure as it opens (drawing only)
    host::Runtime::Current().ui().feedback.AddTally(totalMoneyLabel.get(), AccessibilityOptions::ReduceMotion());
    SetText(doubleCoinBeforeLabel, std::to_string(total));
    // Doubled in 64 bits because the total may sit at the int limit: 2147483647 becomes 4294967294
    // instead of overflowing.
    SetText(doubleCoinAfterLabel, std::to_string(int64_t{2} * total));

    // the coins first: a process killed after this keeps the run's coins
    if (MemoryManager::Instance) MemoryManager::Instance->GetMoney(total);

    host::Runtime& rt = host::Runtime::Current();
    rt.analytics().CustomEvent("GameOver", {{"Mode", ToString(mode)}, {"Coins", CoinsBucket(total)}});
    rt.analytics().CustomEvent("Camera", {{"Camera", std::to_string(rt.prefs().GetInt("Cam", 0))}});

    const int score = ScoreManager::TotalScore();
    SetText(totalScoreLabel, std::to_string(score));
    // Each mode keeps its own best. A missing entry reads as 0, so a first run that scores 0 is
    // not announced as a record.
    const char* key = HighscoreKey(mode);
    if (score > rt.prefs().GetInt(key, 0)) {  // an equal score is no new best
        Show(newHighscore, true);
        rt.prefs().SetInt(key, score);
    }
    EndOfRunOffers();
}

// ---------------------------------------------------------------- end of the run

void UIManager::EndOfRunOffers() {
    host::PrefStore& prefs = host::Runtime::Current().prefs();
    // the first request at the third game over after installation, then at every fifth,
    // until the player rates or says never
    const int r = prefs.GetInt("Rate", 3) - 1;
    // With nothing stored, r is 2, then 1, then 0 at the third game over. Showing the request
    // stores 5, which takes five more game overs to count down to 0. Once GiveRateRelease exists
    // the request stays away, whatever r is.
    if (!prefs.HasKey("GiveRateRelease") && r <= 0) {
        PointBackKeyAt(laterButton);
        Show(ratePopup, true);
        rateUIShown = true;
        // Stored here because the return below skips the write at the end of the method. The
        // double-offer counter is not touched on this path, so this game over does not count
        // towards that offer.
        prefs.SetInt("Rate", 5);
        offers_.end = "rate";
        return;  // the request's buttons show the game-over panel
    }
    // the double-coin offer at every second game over with a rewarded advert to watch
    int d = prefs.GetInt("DoubleOffer", 2) - (AdMobController::IsRewardAvailable() ? 1 : 0);
    // The counter drops only when an advert is ready: from 2 to 1 at the first such game over,
    // then to 0 at the second, which makes the offer and starts again from 2.
    if (d <= 0 && AdMobController::IsRewardAvailable()) {
        host::Log::Info("Add Give Double");
        AdMobController::rewardAdFinish.Add(this, [this] { GiveDouble(); }, kDoubleSlot);
        PointBackKeyAt(cancelOfferButton);
        Show(doubleOffer, true);
        d = 2;
        offers_.end = "double";
    } else {
        PointBackKeyAt(garageButton);
    }
    prefs.SetInt("DoubleOffer", d);
    ActivateGameOverPopup();
    // Reached only when no rating request was shown, so it stores the lowered count and cannot
    // overwrite the 5 set above.
    prefs.SetInt("Rate", r);
}

void UIManager::GiveDouble() {
    const bool twoWay = RunMode::MODE == eGameMode::TWO_WAY;
    // Each part is doubled in 64 bits, so neither the parts nor their sum on the total label can
    // overflow an int.
    const int64_t distance = int64_t{2} * ScoreManager::DistanceMoney(), duration = int64_t{2} * ScoreManager::DurationMoney(),
                  parapap = int64_t{2} * ScoreManager::ParapapMoney(), bonus = int64_t{2} * ScoreManager::BonusCoin(),
                  opposite = twoWay ? int64_t{2} * ScoreManager::OppositeMoney() : 0;
    SetText(distanceMoneyLabel, std::to_string(distance));
    SetText(durationMoneyLabel, std::to_string(duration));
    SetText(parapapMoneyLabel, std::to_string(parapap));
    SetText(bonusCoinLabel, std::to_string(bonus));
    SetText(oppositeMoneyLabel, std::to_string(opposite));
    // Removed as soon as the reward is paid, so another finished advert cannot credit the coins
    // again.
    AdMobController::rewardAdFinish.Remove(this, kDoubleSlot);
    SetText(totalMoneyLabel, std::to_string(distance + duration + parapap + bonus + opposite));
    // the single total once more: with the summary's credit, twice the run's coins
    const int single = TotalMoney();
    if (MemoryManager::Instance) MemoryManager::Instance->GetMoney(single);
    offers_.doubleCredited = single;
    // the panel closes on the doubled figures
    Show(doubleOffer, false);
    PointBackKeyAt(garageButton);
}

void UIManager::ActivateGameOverPopup() {
    // A game over that showed the rating request is not counted towards the interstitial adverts.
    if (!rateUIShown && AdMobController::Instance) {
        // Comparing the counter before and after the call tells whether that call showed an
        // advert.
        const int before = AdMobController::Instance->interstitialsShown;
        AdMobController::Instance->CountIntertitial();
        if (AdMobController::Instance->interstitialsShown > before) offers_.interstitial = true;
    }
    Banner(AdMobController::Instance.get(), true);
    Show(gameoverPopup, true);
}

void UIManager::GiveRate() {
    // Later game overs test only that this key exists, so storing it ends the rating requests for
    // good. NeverRate writes the same key.
    host::Runtime::Current().prefs().SetInt("GiveRateRelease", 1);
    host::Application::OpenURL(storePageUrl);
    ActivateGameOverPopup();
}

void UIManager::NeverRate() {
    ActivateGameOverPopup();
    host::Runtime::Current().prefs().SetInt("GiveRateRelease", 1);
}

void UIManager::ResetStatics() {
    Instance.reset();
}
