#pragma once
// The device's back key (Escape, the gamepad's B or Back, the Android back key) presses the
// button registered as the back action, exactly as a tap would. One target for the whole
// application; each scene's handler points it at the scene's own default when created,
// and popups point it at their close buttons while they are open.
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <string>

class AndroidBackButtonHandler : public host::Behaviour<AndroidBackButtonHandler> {
public:
    // The key name the platform layers give the back key.
    static constexpr const char* kBackKey = "Escape";

    static host::Ref<host::Button> ActionButton;
    host::Ref<host::Button> defaultButton;

    void Awake() override;
    void Update() override;

    static void RegisterActionButton(host::Button* btn);
    // Presses `ActionButton` when it is active, enabled and interactable; otherwise nothing.
    // Returns whether a click happened.
    static bool BackAction();

    static void ResetStatics();

private:
    static long long pressedFrame_;  // one press per frame, however many handlers a scene has
};
