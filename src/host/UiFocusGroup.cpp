#include "host/UiFocusGroup.h"

#include "host/Runtime.h"
#include "host/Ui.h"
#include "host/UiRectTransform.h"

namespace host {

namespace {
constexpr float kCapGap = 13.0f;  // clear of the focus ring drawn round the button
}  // namespace

GameObject* FocusGroup::Cap() const {
    if (hintCap) return hintCap.get();
    return hint ? hint->gameObject() : nullptr;
}

void FocusGroup::OnEnable() { Runtime::Current().ui().RegisterFocusGroup(this); }

void FocusGroup::OnDisable() {
    Runtime::Current().ui().UnregisterFocusGroup(this);
    remembered.reset();  // a popup opened again starts on its main button
    if (GameObject* cap = Cap()) cap->SetActive(false);
}

void FocusGroup::Update() {
    GameObject* cap = Cap();
    if (!hint || !cap) return;
    Runtime& rt = Runtime::Current();
    const InputDevice device = rt.input.lastDevice;
    // no hint, and no walk of the screen, for a finger; and only the popup on top names its key
    const bool shown = device != InputDevice::Pointer && rt.ui().OpenFocusGroup() == this;
    cap->SetActive(shown);
    if (!shown) return;
    hint->text = device == InputDevice::Gamepad ? gamepadHint : keyboardHint;
    Button* focused = rt.ui().FocusedButton();
    if (!focused || cap->parent() == focused->gameObject()) return;
    cap->SetParent(focused->gameObject(), false);
    auto* r = cap->GetComponent<RectTransform>();
    if (!r) return;
    // over the button's top-left corner, outside the focus ring; under it when the top of
    // the window is too near
    r->anchorMin = r->anchorMax = {0.0f, 1.0f};
    r->pivot = {0.0f, 0.0f};
    r->anchoredPosition = {-4.0f, kCapGap};
    if (UiSystem::FrameOf(*cap, rt.input.screenSize).ScreenBounds().max.y > rt.input.screenSize.y) {
        r->anchorMin = r->anchorMax = {0.0f, 0.0f};
        r->pivot = {0.0f, 1.0f};
        r->anchoredPosition = {-4.0f, -kCapGap};
    }
}

}  // namespace host
