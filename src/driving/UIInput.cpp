/*
 * Turns presses or a latch into a pressed flag and eases a 0 to 1 value after it on each update.
 */
#include "driving/UIInput.h"

#include "host/Runtime.h"

#include <algorithm>

void UIInput::OnPointerDown(const host::PointerEventData&) {
    if (latch == Latch::Toggle) isPressed = !isPressed;
    else if (latch == Latch::None) isPressed = true;
}

void UIInput::OnPointerUp(const host::PointerEventData&) {
    if (latch == Latch::None) isPressed = false;
}

void UIInput::Update() {
    const bool interrupted = interruptBy && interruptBy->isPressed;
    // Only the update in which the brake goes down counts, so a gas toggled on under a held brake
    // stays on.
    if (latch == Latch::Toggle && interrupted && !interruptWasDown_) isPressed = false;  // the brake lets go
    if (latch == Latch::Automatic) isPressed = !interrupted;
    interruptWasDown_ = interrupted;

    const float dt = host::Time::deltaTime();
    if (isPressed)
        value += dt * sensitivity;
    else
        value -= dt * gravity;
    value = std::clamp(value, 0.0f, 1.0f);
}
