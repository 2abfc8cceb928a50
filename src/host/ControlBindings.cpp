/*
 * Keeps the current action map beside the defaults it was copied from and turns device input into
 * calls on the scene's presser. Edits change only the current map and raise the revision, while
 * loading a saved map starts again from the defaults, so SetDefaults has to run before FromJson. A
 * key press looks up its action and then either taps it or adds a source to the control's set; the
 * presser hears only the first source arriving and the last one leaving. Releases go by source
 * rather than by map, so rebinding a key while it is down cannot leave its control held.
 */
#include "host/ControlBindings.h"

#include "host/ControlPresser.h"
#include "host/Runtime.h"
#include "host/Ui.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace host {

namespace {
bool Holds(const std::vector<std::string>& inputs, std::string_view input) {
    return std::find(inputs.begin(), inputs.end(), input) != inputs.end();
}
}  // namespace

void ControlBindings::SetDefaults(std::vector<ActionBinding> defaults) {
    defaults_ = std::move(defaults);
    actions_ = defaults_;
    ++revision_;
}

// The pointer leads into actions_, so don't keep it across SetDefaults, ResetToDefaults or
// FromJson, which replace the contents.
const ActionBinding* ControlBindings::Find(std::string_view action) const {
    for (const ActionBinding& b : actions_)
        if (b.action == action) return &b;
    return nullptr;
}

// The first match in action order wins. This matters only for defaults that list an input twice,
// since Assign and FromJson leave each input with one action per device.
const ActionBinding* ControlBindings::For(BindingDevice device, std::string_view input) const {
    for (const ActionBinding& b : actions_)
        if (Holds(device == BindingDevice::Keyboard ? b.keys : b.pads, input)) return &b;
    return nullptr;
}

std::vector<std::string> ControlBindings::Conflicts(std::string_view action, BindingDevice device,
                                                    std::string_view input) const {
    std::vector<std::string> found;
    for (const ActionBinding& b : actions_)
        if (b.action != action && Holds(device == BindingDevice::Keyboard ? b.keys : b.pads, input))
            found.push_back(b.action);
    return found;
}

bool ControlBindings::Assign(std::string_view action, BindingDevice device, size_t slot, std::string_view input) {
    if (input.empty()) return false;
    auto target = std::find_if(actions_.begin(), actions_.end(), [&](const ActionBinding& b) { return b.action == action; });
    if (target == actions_.end()) return false;
    // Taking the input away may leave another action with no input at all on this device.
    for (ActionBinding& b : actions_) {
        if (&b == &*target) continue;
        auto& list = Inputs(b, device);
        list.erase(std::remove(list.begin(), list.end(), input), list.end());
    }
    auto& list = Inputs(*target, device);
    if (slot < list.size()) {
        list[slot] = std::string(input);
    } else if (!Holds(list, input)) {
        // A full list gives up its last entry: "X" for slot 2 of ["W", "Up"] makes ["W", "X"].
        if (list.size() >= kMaxInputs) list.back() = std::string(input);
        else list.emplace_back(input);
    }
    // the same input twice in one action (moved from slot 1 to slot 0, say) keeps the first
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size();)
            if (list[j] == list[i]) list.erase(list.begin() + static_cast<long>(j));
            else ++j;
    ++revision_;
    return true;
}

void ControlBindings::Clear(std::string_view action, BindingDevice device, size_t slot) {
    for (ActionBinding& b : actions_) {
        if (b.action != action) continue;
        auto& list = Inputs(b, device);
        if (slot < list.size()) {
            // Later inputs move down a slot: clearing slot 0 of ["W", "Up"] leaves "Up" in slot 0.
            list.erase(list.begin() + static_cast<long>(slot));
            ++revision_;
        }
    }
}

void ControlBindings::ResetToDefaults() {
    actions_ = defaults_;
    ++revision_;
}

// Comparing by position is enough because the actions keep the order of the defaults. Slot order
// counts too: ["Up", "W"] differs from ["W", "Up"].
bool ControlBindings::IsDefault() const {
    if (actions_.size() != defaults_.size()) return false;
    for (size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].keys != defaults_[i].keys || actions_[i].pads != defaults_[i].pads) return false;
    return true;
}

std::string ControlBindings::ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // The tap flag is not written; on reading it comes from the defaults.
    for (const ActionBinding& b : actions_) j[b.action] = {{"keys", b.keys}, {"pads", b.pads}};
    return j.dump();
}

bool ControlBindings::FromJson(const std::string& text) {
    // With exceptions turned off, malformed text gives a discarded value, which fails the object
    // test below.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    std::vector<ActionBinding> read = defaults_;
    std::set<std::string> taken[2];
    // first pass: what the text names, in the order of the defaults
    for (ActionBinding& b : read) {
        auto it = j.find(b.action);
        if (it == j.end() || !it->is_object()) continue;
        for (int d = 0; d < 2; ++d) {
            auto list = it->find(d == 0 ? "keys" : "pads");
            if (list == it->end() || !list->is_array()) continue;
            std::vector<std::string>& out = d == 0 ? b.keys : b.pads;
            // Clearing first lets an empty array mean "no input", whereas a missing list keeps the
            // default.
            out.clear();
            for (const auto& e : *list) {
                if (!e.is_string()) continue;
                std::string name = e.get<std::string>();
                if (name.empty() || name.size() > 40 || Holds(out, name) || out.size() >= kMaxInputs) continue;
                out.push_back(std::move(name));
            }
        }
    }
    // second pass: an input named by two actions stays with the first
    for (ActionBinding& b : read)
        for (int d = 0; d < 2; ++d) {
            std::vector<std::string>& out = d == 0 ? b.keys : b.pads;
            // insert reports false for a name already taken, which removes it here. If the text
            // gives "W" to two actions, the one earlier in the defaults keeps it, whatever the
            // order in the text. Keys and pad buttons have separate sets.
            out.erase(std::remove_if(out.begin(), out.end(), [&](const std::string& n) { return !taken[d].insert(n).second; }),
                      out.end());
        }
    actions_ = std::move(read);
    ++revision_;
    return true;
}

void ControlBindings::Press(BindingDevice device, std::string_view input, const std::string& source) {
    const ActionBinding* b = For(device, input);
    if (!b) return;
    // A tap records no source, so the matching Unpress finds nothing to release.
    if (b->tap) {
        if (ControlPresser* p = FindControlPresser()) p->Tap(b->action);
    } else {
        Hold(b->action, source);
    }
}

void ControlBindings::Unpress(BindingDevice device, std::string_view input, const std::string& source) {
    // a release lets go of whatever this source holds, even when the map changed meanwhile
    for (auto& [control, held] : sources_)
        if (held.count(source)) {
            const std::string name = control;
            Release(name, source);
            return;
        }
    (void)device, (void)input;
}

void ControlBindings::Hold(std::string_view control, const std::string& source) {
    auto& held = sources_[std::string(control)];
    // A repeated key-down from the same source ends here and does not press the control again.
    if (!held.insert(source).second) return;
    // With "W" and "Up" both on "gas", the first key down presses it and the second is only
    // counted; letting go of one leaves a source, so Release reaches the presser with the other.
    if (held.size() == 1)
        if (ControlPresser* p = FindControlPresser()) p->Hold(control);
}

void ControlBindings::Release(std::string_view control, const std::string& source) {
    auto it = sources_.find(control);
    if (it == sources_.end() || !it->second.erase(source)) return;
    if (it->second.empty())
        if (ControlPresser* p = FindControlPresser()) p->Release(control);
}

void ControlBindings::ReleaseAll() {
    ControlPresser* p = FindControlPresser();
    for (auto& [control, held] : sources_)
        if (!held.empty() && p) p->Release(control);
    // Sources are forgotten even without a presser, so the later key-up of a key still down does
    // nothing.
    sources_.clear();
}

const ActionBinding* KeyboardKeyDown(Runtime& rt, const std::string& name, bool modifier) {
    if (name.empty()) return nullptr;
    rt.input.lastDevice = InputDevice::Keyboard;
    // A captured key goes no further: the game does not read it and no control is pressed.
    if (rt.input.OfferCapture(BindingDevice::Keyboard, name)) return nullptr;
    rt.input.PressKey(name);
    // while a popup is open, Enter, Space, the arrows and Tab work the popup (the game's UI
    // reads them by name) and press no control; a shortcut with a modifier presses nothing
    if (rt.ui().OpenFocusGroup() && UiSystem::IsPopupKey(name)) return nullptr;
    if (modifier) return nullptr;
    const ActionBinding* b = rt.bindings.ForKey(name);
    // KeyboardKeyUp must build the same "key:" source, or the control would stay held.
    rt.bindings.Press(BindingDevice::Keyboard, name, "key:" + name);
    return b;
}

void KeyboardKeyUp(Runtime& rt, const std::string& name) {
    if (name.empty()) return;
    rt.input.ReleaseKey(name);
    rt.bindings.Unpress(BindingDevice::Keyboard, name, "key:" + name);  // a release always lets go
}

}  // namespace host
