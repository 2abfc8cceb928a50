#pragma once
// The in-run screen: the run state every moving part obeys, the control set of the chosen
// control method and the input step that writes the bus's axes every frame, pause and the
// 3-2-1 countdown, the horn button and the revive offer.
#include "host/Object.h"
#include "host/Routine.h"
#include "host/UiWidgets.h"

#include <glm/glm.hpp>

class UIInput;

enum class eGameState : int { STATE_PLAYING = 0, STATE_PAUSE = 1, STATE_OVER = 2 };

// "STATE_PLAYING", "STATE_PAUSE", "STATE_OVER".
const char* ToString(eGameState state);

class UIManager : public host::Behaviour<UIManager> {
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
    host::Ref<host::Button> pauseButton;  // its click action is wired in the scene
    static eGameState GameState;          // the one pause switch of a run
    host::Ref<host::Text> timingLabel;    // countdown text; its parent is the countdown panel

    // ---- end-of-run offers
    host::Ref<host::GameObject> reviveOffer;  // the revive panel
    bool isOfferRevive = false;               // the revive has been offered in this run scene

private:
    glm::vec3 accelerometerInput{0.0f};  // x: the last tilt steering value

public:
    static constexpr float kTiltGain = 3.0f;       // g of device tilt to steering
    static constexpr float kTiltDeadZone = 0.1f;
    static constexpr float kCabinWheelTurn = 180.0f;  // cabin wheel degrees at full steering
    static constexpr int kFrameRate = 60;

    // Shows the control set of the stored "Steer" value and picks its gas and brake pair.
    void ToggleControl();
    void SetPause();
    // Runs the 3-2-1-"GO!" countdown; the run goes on at "GO!".
    void Resume();
    // The horn button.
    void ToggleHonk(bool honk);
    // The bus's health reached 0 while a rewarded advert is available.
    void ReviveOffer();

    float AccelerometerInput() const { return accelerometerInput.x; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    // The input step.
    void Update() override;
    void OnDestroy() override;

    static void ResetStatics();

private:
    // OnGameOver of GameManager: the run stops.
    void GameOver();
    host::Routine Countdown();
};
