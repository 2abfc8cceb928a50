/*
 * The pointer callbacks only record the held state; Update turns it into a ramp, at the default
 * rates 0 to 1 in half a second.
 */
#include "driving/UIInput.h"

#include "host/Runtime.h"

#include <algorithm>

void UIInput::OnPointerDown(const host::PointerEventData&) { isPressed = true; }

void UIInput::OnPointerUp(const host::PointerEventData&) { isPressed = false; }

void UIInput::Update() {
    const float dt = host::Time::deltaTime();
    if (isPressed)
        value += dt * sensitivity;
    else
        value -= dt * gravity;
    value = std::clamp(value, 0.0f, 1.0f);
}
