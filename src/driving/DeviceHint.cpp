/*
 * Recomputes a control's hint each frame from the device used last, the current language and the
 * player's map, so a change in any of them shows without an event. TextFor picks one of three
 * sources: the pointer text as written, the short cap of an action, or a sentence whose
 * placeholders Expand fills in. Update then shows or hides the object and writes the label only
 * when the text differs.
 */
#include "driving/DeviceHint.h"

#include "driving/ControlMap.h"
#include "host/ControlBindings.h"
#include "services/LocalizationManager.h"

#include <algorithm>

namespace {

// Pointer would count as keyboard here, but TextFor answers for it before calling this.
host::BindingDevice BindingOf(host::InputDevice device) {
    return device == host::InputDevice::Gamepad ? host::BindingDevice::Gamepad : host::BindingDevice::Keyboard;
}

const std::vector<std::string>& Inputs(const host::ActionBinding& b, host::BindingDevice device) {
    return device == host::BindingDevice::Keyboard ? b.keys : b.pads;
}

// The shortest name among the action's inputs on the device: what fits a key cap.
std::string CapOf(const std::string& action, host::BindingDevice device) {
    // An action missing from the map gives an empty cap, which hides the hint. On equal length the
    // earlier input stays; the default gas gives "W" over "UP" and "RT" over "D-PAD UP".
    const host::ActionBinding* b = host::Runtime::Current().bindings.Find(action);
    std::string best;
    if (!b) return best;
    for (const std::string& input : Inputs(*b, device)) {
        const std::string label = ControlMap::InputLabel(device, input);
        if (best.empty() || label.size() < best.size()) best = label;
    }
    return best;
}

// "{gas}" and the like replaced by the action's inputs, "W or UP".
std::string Expand(std::string text, host::BindingDevice device, int language) {
    const std::string joint = language != 0 ? " atau " : " or ";
    for (size_t open; (open = text.find('{')) != std::string::npos;) {
        const size_t close = text.find('}', open);
        // An unclosed brace stays in the text; without the break the loop would find it again
        // forever.
        if (close == std::string::npos) break;
        // For "{gas}" at 0 the closing brace is at 4, so the id is the 3 characters from 1 and the
        // replacement covers 5.
        const host::ActionBinding* b = host::Runtime::Current().bindings.Find(text.substr(open + 1, close - open - 1));
        std::string names;
        if (b)
            for (const std::string& input : Inputs(*b, device))
                names += (names.empty() ? "" : joint) + ControlMap::InputLabel(device, input);
        text.replace(open, close - open + 1, names.empty() ? "-" : names);
    }
    return text;
}

}  // namespace

std::string DeviceHint::TextFor(host::InputDevice device, int language) const {
    if (device == host::InputDevice::Pointer)
        return pointerText.empty() ? std::string() : LocalizationManager::Pick(pointerText, language);
    if (!action.empty()) return CapOf(action, BindingOf(device));
    const std::vector<std::string>& texts = device == host::InputDevice::Keyboard ? keyboardText : gamepadText;
    if (texts.empty()) return {};
    return Expand(LocalizationManager::Pick(texts, language), BindingOf(device), language);
}

void DeviceHint::Update() {
    if (!label) return;
    const std::string text = TextFor(host::Runtime::Current().input.lastDevice, LocalizationManager::Localization());
    host::GameObject* g = shown ? shown.get() : label->gameObject();
    if (g != gameObject()) g->SetActive(!text.empty());  // never hides its own object: it would stop following
    if (label->text == text) return;
    label->text = text;
    // The width follows the character count with a floor of 30: "W" gives 24.5 and becomes 30,
    // "NUM ENTER" gives 108.5.
    if (fitShown)
        if (auto* r = g->GetComponent<host::RectTransform>())
            r->sizeDelta.x = std::max(30.0f, 10.5f * static_cast<float>(text.size()) + 14.0f);
}
