#include "host/UiFocusGroup.h"

#include "host/Runtime.h"
#include "host/Ui.h"

namespace host {

void FocusGroup::OnEnable() { Runtime::Current().ui().RegisterFocusGroup(this); }

void FocusGroup::OnDisable() {
    Runtime::Current().ui().UnregisterFocusGroup(this);
    if (hint) hint->gameObject()->SetActive(false);
}

void FocusGroup::Update() {
    if (!hint) return;
    Runtime& rt = Runtime::Current();
    GameObject* label = hint->gameObject();
    const InputDevice device = rt.input.lastDevice;
    label->SetActive(device != InputDevice::Pointer);
    if (device == InputDevice::Pointer) return;  // no hint, and no walk of the screen, for a finger
    hint->text = device == InputDevice::Gamepad ? gamepadHint : keyboardHint;
    // the key's name sits on the button the key would press
    if (rt.ui().OpenFocusGroup() == this)
        if (Button* focused = rt.ui().FocusedButton(); focused && label->parent() != focused->gameObject())
            label->SetParent(focused->gameObject(), false);
}

}  // namespace host
