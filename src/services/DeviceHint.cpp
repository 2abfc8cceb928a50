/*
 * Each frame picks the text for the device used last and the current language, then shows or hides
 * the target object to match. Polling means a change of either needs no event.
 */
#include "services/DeviceHint.h"

#include "host/Runtime.h"
#include "services/LocalizationManager.h"

const std::string& DeviceHint::TextFor(host::InputDevice device, int language) const {
    // The function returns a reference, so the empty text must outlive the call. Pick is not
    // reached with an empty list.
    static const std::string none;
    const std::vector<std::string>& texts = device == host::InputDevice::Keyboard  ? keyboardText
                                            : device == host::InputDevice::Gamepad ? gamepadText
                                                                                   : pointerText;
    if (texts.empty()) return none;
    return LocalizationManager::Pick(texts, language);
}

void DeviceHint::Update() {
    if (!label) return;
    const std::string& text =
        TextFor(host::Runtime::Current().input.lastDevice, LocalizationManager::Localization());
    host::GameObject* g = shown ? shown.get() : label->gameObject();
    if (g == gameObject()) {
        label->text = text;  // never hides its own object: it would stop following
        return;
    }
    g->SetActive(!text.empty());
    if (!text.empty() && label->text != text) label->text = text;
}
