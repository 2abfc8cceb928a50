#pragma once
// One held on-screen button (gas, brake, left, right) whose value ramps up while it is
// held and back down after release, never jumping.
#include "host/Object.h"
#include "host/UiWidgets.h"

class UIInput : public host::Behaviour<UIInput>, public host::IPointerDownHandler, public host::IPointerUpHandler {
public:
    float value = 0.0f;        // current output in [0, 1]
    bool isPressed = false;    // between pointer-down and pointer-up on this button
    float sensitivity = 2.0f;  // rise per second while pressed
    float gravity = 2.0f;      // fall per second while released

    void OnPointerDown(const host::PointerEventData& data) override;
    void OnPointerUp(const host::PointerEventData& data) override;
    // Ramps also while the run is paused.
    void Update() override;
};
