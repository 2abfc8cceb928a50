#pragma once
// One held on-screen button (gas, brake, left, right) whose value ramps up while it is
// held and back down after release, never jumping. The gas can also latch: a press holds it
// until the next press (or a press of `interruptBy`, the brake), or it holds itself and
// `interruptBy` lets it go while that is held.
#include "host/Object.h"
#include "host/UiWidgets.h"

class UIInput : public host::Behaviour<UIInput>, public host::IPointerDownHandler, public host::IPointerUpHandler {
public:
    enum class Latch { None, Toggle, Automatic };

    float value = 0.0f;        // current output in [0, 1]
    bool isPressed = false;    // between pointer-down and pointer-up on this button (or latched)
    float sensitivity = 2.0f;  // rise per second while pressed
    float gravity = 2.0f;      // fall per second while released
    Latch latch = Latch::None;
    host::Ref<UIInput> interruptBy;  // the brake, for a latched gas

    void OnPointerDown(const host::PointerEventData& data) override;
    void OnPointerUp(const host::PointerEventData& data) override;
    // Ramps also while the run is paused.
    void Update() override;

private:
    bool interruptWasDown_ = false;
};
