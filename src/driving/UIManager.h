#pragma once
// The in-run screen: the run state every moving part obeys, the control set of the chosen
// control method and the input step that writes the bus's axes every frame, pause and the
// 3-2-1 countdown, the rush clock, the mode's head-up display, the horn button, the
// mission-complete panel, the game-over summary and the end-of-run offers: the revive for a
// rewarded advert, the double-coin offer, the rate request.
#include "driving/RunState.h"
#include "host/Object.h"
#include "host/Routine.h"
#include "host/UiWidgets.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

class UIInput;
enum class eGameMode : int;
struct MissionNotice;

namespace host {
class Animator;
}

// The run state is RunState::GameState, also read as UIManager::GameState.
class UIManager : public host::Behaviour<UIManager>, public RunState {
public:
    static host::Ref<UIManager> Instance;

    // ---- driving input: the buttons of the three control sets
    host::Ref<UIInput> gasInput3, brakeInput3;  // wheel set
    host::Ref<UIInput> gasInput, brakeInput;    // touch set
    host::Ref<UIInput> gasInput2, brakeInput2;  // tilt set
    host::Ref<UIInput> leftInput, rightInput;   // touch set
    host::Ref<UIInput> gas, brake;              // the pair in use
    host::Ref<host::GameObject> touchInput, accelInput, wheelInput;  // the three control sets

    // ---- run flow
    host::Ref<host::GameObject> missionGO;     // the mission-complete panel
    host::Ref<host::GameObject> newHighscore;  // new-best marker on the game-over panel
    host::Ref<host::Button> pauseButton;       // its click action is wired in the scene
    host::Ref<host::Animator> barrelIndicatorAnim;  // the fuel-barrel indicator (FuelObject plays it)
    host::Ref<host::Image> barrelImage;
    host::Ref<host::Image> timerImage;  // the rush clock bar: fill = time left / 90
    host::Ref<host::Text> missionDescription, missionPrize;
    host::Ref<host::Text> oppositeLabel, oppositeScoreLabel, oppositeMoneyLabel;  // TWO_WAY rows
    host::Ref<host::Text> bonusCoinLabel;
    host::Ref<host::Text> timingLabel;  // countdown text; its parent is the countdown panel
    host::Ref<host::Text> totalScoreLabel, distanceLabel, durationLabel, parapapLabel;
    host::Ref<host::Text> distanceMoneyLabel, durationMoneyLabel, parapapMoneyLabel, totalMoneyLabel;
    host::Ref<host::Text> endReasonLabel;  // why the run ended, under the game-over title

    // ---- end-of-run offers
    host::Ref<host::GameObject> reviveOffer;    // the revive panel
    host::Ref<host::GameObject> gameoverPopup;  // the game-over panel
    host::Ref<host::GameObject> ratePopup;      // the rate request
    host::Ref<host::GameObject> doubleOffer;    // the double-coin panel
    host::Ref<host::Button> garageButton;       // the game-over panel's way back to the garage
    host::Ref<host::Button> laterButton;        // the rate request's "later"
    host::Ref<host::Button> doubleButton;       // the double-coin panel's accept
    host::Ref<host::Button> cancelOfferButton;  // the double-coin panel's decline
    host::Ref<host::Text> doubleCoinBeforeLabel, doubleCoinAfterLabel;  // the run's coins, and twice that
    bool isOfferRevive = false;  // the revive has been offered in this run scene
    host::Ref<host::Button> reviveDeclineButton;  // the revive panel's decline: its back-key target
    std::string storePageUrl;                     // the app's store page, opened by "rate now"

    // What the offers of this run came to, for the run summary.
    struct OfferRecord {
        const char* revive = "none";  // "none", "declined" or "accepted"
        const char* end = "plain";    // the game over showed "plain", "double" or "rate"
        int doubleCredited = 0;       // coins the double offer credited
        bool interstitial = false;    // an interstitial was shown at the game over
    };
    const OfferRecord& offers() const { return offers_; }

private:
    glm::vec3 accelerometerInput{0.0f};  // x: the last tilt steering value
    float timer = kRushSeconds;          // rush-mode time left
    bool rateUIShown = false;            // the rate request was shown at this game over
    bool summaryShown_ = false;          // the game-over summary ran (coins are credited once)
    OfferRecord offers_;
    host::RoutineId countdown_;

public:
    static constexpr float kTiltGain = 3.0f;       // g of device tilt to steering
    static constexpr float kTiltDeadZone = 0.1f;
    static constexpr float kCabinWheelTurn = 180.0f;  // cabin wheel degrees at full steering
    static constexpr int kFrameRate = 60;
    static constexpr float kRushSeconds = 90.0f;

    // Shows the control set of the stored "Steer" value and picks its gas and brake pair.
    void ToggleControl();
    void SetPause();
    // Runs the 3-2-1-"GO!" countdown; the run goes on at "GO!".
    void Resume();
    // The horn button.
    void ToggleHonk(bool honk);
    // The head-up display of the mode, once its tutorial has been played.
    void SetUI(eGameMode mode);
    // Shows the mission-complete panel with the mission sentence and its prize.
    void MissionComplete(const std::string& description, int prize);
    // The handler of the mission's completion: its sentence (in the language shown, both kept
    // for a language change) and prize.
    void MissionComplete(const MissionNotice& mission);
    // The bus's health reached 0 while a rewarded advert is available.
    void ReviveOffer();
    // The revive panel's buttons: watch the advert (nothing while none is available), or
    // end the run.
    void AcceptReviveOffer();
    void RejectReviveOffer();
    // Counts the game over for the interstitial (unless the rate request was shown), shows
    // the banner and the game-over panel.
    void ActivateGameOverPopup();
    // The rate request's "rate now" (opens the store page) and "never".
    void GiveRate();
    void NeverRate();
    // A rewarded advert is available (the scene's widgets read this).
    static bool IsRewardAdAvailable();

    float AccelerometerInput() const { return accelerometerInput.x; }
    // Rush-mode seconds left.
    float TimeLeft() const { return timer; }

    // Why a run ends: the rush clock ran out, the fuel ran out while driving, or crashes
    // wrecked the bus.
    enum class eRunEnd { TIME_UP, OUT_OF_FUEL, CRASHED };
    eRunEnd RunEnd() const;
    // The game-over card's sentence for it: {English, Indonesian}.
    static std::vector<std::string> RunEndText(eRunEnd end);

    // The run's coins so far: distance, high-speed time, horn tunes, the oncoming lane in
    // TWO_WAY (not in the other modes) and the close-overtake bonus.
    static int TotalMoney();
    // "0-99", "100-199", "200-349", "350-499", "500-999" or ">1000" for a run's coins.
    static const char* CoinsBucket(int total);
    // Preference key of the mode's best score: "Highscore", "HighscoreRush", "HighscoreTwo".
    static const char* HighscoreKey(eGameMode mode);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    // The input step.
    void Update() override;
    // The rush clock.
    void FixedUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;

    static void ResetStatics();

private:
    // OnGameOver of GameManager: the game-over summary.
    void GameOver();
    // The last step of the summary: the rate request, or the game-over panel with or without
    // the double-coin offer.
    void EndOfRunOffers();
    // rewardAdFinish handlers of the revive and of the double-coin offer.
    void Revive();
    void GiveDouble();
    static constexpr int kReviveSlot = 1, kDoubleSlot = 2;
    host::Routine Countdown();
};
