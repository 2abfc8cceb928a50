#include "host/UiFocusGroup.h"

#include "host/Runtime.h"
#include "host/Ui.h"

namespace host {

void FocusGroup::OnDisable() {
    if (hint) hint->gameObject()->SetActive(false);
}

void FocusGroup::Update() {
    if (!hint) return;
    Runtime& rt = Runtime::Current();
    // the key's name sits on the button the key would press
    GameObject* label = hint->gameObject();
    if (rt.ui().OpenFocusGroup() == this)
        if (Button* focused = rt.ui().FocusedButton(); focused && label->parent() != focused->gameObject())
            label->SetParent(focused->gameObject(), false);
    const InputDevice device = rt.input.lastDevice;
    hint->gameObject()->SetActive(device != InputDevice::Pointer);
    hint->text = device == InputDevice::Gamepad ? gamepadHint : keyboardHint;
}

}  // namespace host
