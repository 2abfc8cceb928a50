#include "driving/UIManager.h"

#include "driving/CameraFollow.h"
#include "driving/CarControl.h"
#include "driving/PlayerController.h"
#include "driving/SteeringWheel.h"
#include "driving/UIInput.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"
#include "world/GameManager.h"

#include <algorithm>
#include <cmath>

host::Ref<UIManager> UIManager::Instance;
eGameState UIManager::GameState = eGameState::STATE_PLAYING;

const char* ToString(eGameState state) {
    switch (state) {
        case eGameState::STATE_PLAYING: return "STATE_PLAYING";
        case eGameState::STATE_PAUSE: return "STATE_PAUSE";
        default: return "STATE_OVER";
    }
}

namespace {
void Show(const host::Ref<host::GameObject>& g, bool shown) {
    if (g) g->SetActive(shown);
}
}  // namespace

void UIManager::Awake() { Instance = this; }

void UIManager::OnEnable() { GameManager::OnGameOver.Add(this, [this] { GameOver(); }); }

void UIManager::OnDisable() { GameManager::OnGameOver.Remove(this); }

void UIManager::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
}

void UIManager::Start() {
    ToggleControl();
    host::Runtime::Current().targetFrameRate = kFrameRate;
}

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
}

void UIManager::Update() {
    CarControl* car = PlayerController::Car();
    if (!car || GameState == eGameState::STATE_PAUSE || GameState == eGameState::STATE_OVER) return;

    // gas and brake; a held brake overrides the gas, a released one no longer acts
    if (gas) car->verticalInput = gas->value;
    const bool braking = brake && brake->isPressed;
    if (braking) car->verticalInput = -brake->value;

    if (car->brakeLampLeft && car->brakeLampLeft->activeSelf() != braking) {
        car->brakeLampLeft->SetActive(braking);
        if (car->brakeLampRight) car->brakeLampRight->SetActive(braking);
    }

    // steering, by a fresh read of the method: a changed preference acts at once
    const int steer = host::Runtime::Current().prefs().GetInt("Steer", 0);
    if (steer == 1) {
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
        car->horizontalInput = leftInput ? -leftInput->value : 0.0f;
    }

    if (CameraFollow* rig = CameraFollow::Instance.get(); rig && rig->cabinSteer && rig->cabinSteer->activeInHierarchy())
        rig->cabinSteer->transform().SetLocalEulerAngles({0.0f, 0.0f, -kCabinWheelTurn * car->horizontalInput});
}

void UIManager::SetPause() { GameState = eGameState::STATE_PAUSE; }

void UIManager::Resume() { StartCoroutine(Countdown()); }

host::Routine UIManager::Countdown() {
    host::GameObject* panel = timingLabel && timingLabel->gameObject()->parent() ? timingLabel->gameObject()->parent()
                                                                                 : nullptr;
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
    GameState = eGameState::STATE_PLAYING;
    co_await host::Wait(0.5f);
    if (panelRef) panelRef->SetActive(false);
}

void UIManager::ToggleHonk(bool honk) {
    if (honk && PlayerController::_Instance) PlayerController::_Instance->Honking();
}

void UIManager::ReviveOffer() {
    isOfferRevive = true;  // offered at most once per run scene
    SetPause();
    Show(reviveOffer, true);
}

void UIManager::GameOver() { GameState = eGameState::STATE_OVER; }

void UIManager::ResetStatics() {
    Instance.reset();
    GameState = eGameState::STATE_PLAYING;
}
