#pragma once
// The player's map of keys and pad buttons to the named controls of a scene. The game
// names the actions and their defaults; the platform layer feeds key and button names in
// ("W", "Space", "Up"; pad buttons "a", "dpup", "righttrigger" ...) and the map presses
// the control through the scene's ControlPresser, counting sources so that two keys of one
// action hold it until the last lets go. The engine knows no action name.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class BindingDevice { Keyboard, Gamepad };

struct ActionBinding {
    std::string action;             // the control it presses ("gas")
    bool tap = false;               // a press and release in one (buttons that act on a click)
    std::vector<std::string> keys;  // keyboard keys, by name
    std::vector<std::string> pads;  // pad buttons, by name
};

class ControlBindings {
public:
    static constexpr size_t kMaxInputs = 2;  // slots per action and device

    // The game's default map; the current map becomes a copy of it.
    void SetDefaults(std::vector<ActionBinding> defaults);
    const std::vector<ActionBinding>& actions() const { return actions_; }
    const std::vector<ActionBinding>& defaults() const { return defaults_; }
    const ActionBinding* Find(std::string_view action) const;

    // The binding a key or a pad button presses, or null.
    const ActionBinding* ForKey(std::string_view key) const { return For(BindingDevice::Keyboard, key); }
    const ActionBinding* ForPad(std::string_view button) const { return For(BindingDevice::Gamepad, button); }
    const ActionBinding* For(BindingDevice device, std::string_view input) const;

    // The actions other than `action` that hold `input` now (what a new binding would take
    // it from).
    std::vector<std::string> Conflicts(std::string_view action, BindingDevice device, std::string_view input) const;
    // Binds `input` in slot `slot` of the action (slot past the end: appended, at most
    // kMaxInputs); the input is taken from every other action that held it. False for an
    // unknown action or an empty input.
    bool Assign(std::string_view action, BindingDevice device, size_t slot, std::string_view input);
    // Removes slot `slot` of the action.
    void Clear(std::string_view action, BindingDevice device, size_t slot);
    void ResetToDefaults();
    bool IsDefault() const;

    // {"gas": {"keys": ["W", "Up"], "pads": ["dpup", "righttrigger"]}, ...}. Reading keeps the
    // defaults for actions it does not name, ignores unknown actions and malformed entries,
    // drops empty and duplicate names and resolves an input named twice in favour of the
    // first action that names it. False (and the map unchanged) when the text is not a JSON
    // object.
    std::string ToJson() const;
    bool FromJson(const std::string& text);

    // Counts up on every change, so a hint that names a key can tell when to redraw.
    uint64_t revision() const { return revision_; }

    // ---- routing to the current scene's presser
    void Press(BindingDevice device, std::string_view input, const std::string& source);
    void Unpress(BindingDevice device, std::string_view input, const std::string& source);
    void ReleaseAll();
    // A control held by an input outside the map (the stick's steering), counted the same.
    void Hold(std::string_view control, const std::string& source);
    void Release(std::string_view control, const std::string& source);

private:
    std::vector<std::string>& Inputs(ActionBinding& b, BindingDevice device) {
        return device == BindingDevice::Keyboard ? b.keys : b.pads;
    }

    std::vector<ActionBinding> defaults_, actions_;
    uint64_t revision_ = 0;
    std::map<std::string, std::set<std::string>, std::less<>> sources_;
};

class Runtime;

// A key going down as every keyboard path feeds it (the window, an input script): offered to
// a page that rebinds a control first, then read by the game by name, then, unless an open
// popup takes it or a modifier is held, pressing the control it is bound to. Returns the
// binding it pressed, or null.
const ActionBinding* KeyboardKeyDown(Runtime& rt, const std::string& name, bool modifier = false);
// The key going up: the game reads the release and its control lets go.
void KeyboardKeyUp(Runtime& rt, const std::string& name);

}  // namespace host
