/*
 * Supplies the default bindings, turns action ids and input names into the words the player reads,
 * and carries the player's map between the runtime's bindings and the preference store. Load puts
 * the defaults in place before it looks for a stored copy, and Store keeps a copy only of a map
 * that differs from them. The action ids tie the parts together: an id in Defaults without an
 * entry in Caption is shown raw.
 */
#include "driving/ControlMap.h"

#include "host/Log.h"
#include "host/PrefStore.h"
#include "host/Runtime.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace ControlMap {

std::vector<host::ActionBinding> Defaults() {
    return {
        {"gas", false, {"W", "Up"}, {"dpup", "righttrigger"}},
        {"brake", false, {"S", "Down"}, {"dpdown", "lefttrigger"}},
        {"left", false, {"A", "Left"}, {"dpleft"}},
        {"right", false, {"D", "Right"}, {"dpright"}},
        {"horn", false, {"H", "Space"}, {"a"}},
        {"camera", true, {"C"}, {"y"}},
        {"pause", true, {"P"}, {"start"}},
        {"signal-left", true, {"Q"}, {"leftshoulder"}},
        {"signal-right", true, {"E"}, {"rightshoulder"}},
        {"hazard", true, {"Z"}, {"x"}},
        {"notice", true, {"Return", "Keypad Enter"}, {}},
    };
}

// The first entry is English, the second Indonesian. An unknown id comes back twice, so a caller
// can index either language without a check.
std::vector<std::string> Caption(const std::string& action) {
    static const std::map<std::string, std::vector<std::string>> kCaptions = {
        {"gas", {"GAS", "GAS"}},
        {"brake", {"BRAKE", "REM"}},
        {"left", {"STEER LEFT", "BELOK KIRI"}},
        {"right", {"STEER RIGHT", "BELOK KANAN"}},
        {"horn", {"HORN", "KLAKSON"}},
        {"camera", {"CAMERA", "KAMERA"}},
        {"pause", {"PAUSE", "JEDA"}},
        {"signal-left", {"LEFT SIGNAL", "SEIN KIRI"}},
        {"signal-right", {"RIGHT SIGNAL", "SEIN KANAN"}},
        {"hazard", {"HAZARD LIGHTS", "LAMPU HAZARD"}},
        {"notice", {"NOTICE", "PEMBERITAHUAN"}},
    };
    auto it = kCaptions.find(action);
    return it != kCaptions.end() ? it->second : std::vector<std::string>{action, action};
}

// A pad name is looked up in the table first. One that is not there goes on to the keyboard rules
// below and ends up in capitals, as the key "Up" becomes "UP".
std::string InputLabel(host::BindingDevice device, const std::string& input) {
    if (device == host::BindingDevice::Gamepad) {
        static const std::map<std::string, std::string> kPad = {
            {"a", "A"},          {"b", "B"},           {"x", "X"},
            {"y", "Y"},          {"start", "START"},   {"back", "BACK"},
            {"dpup", "D-PAD UP"}, {"dpdown", "D-PAD DOWN"}, {"dpleft", "D-PAD LEFT"},
            {"dpright", "D-PAD RIGHT"}, {"leftshoulder", "LB"}, {"rightshoulder", "RB"},
            {"lefttrigger", "LT"}, {"righttrigger", "RT"}, {"leftstick", "L3"},
            {"rightstick", "R3"}, {"guide", "GUIDE"},
        };
        auto it = kPad.find(input);
        if (it != kPad.end()) return it->second;
    }
    if (input == "Return") return "ENTER";
    if (input == "Keypad Enter") return "NUM ENTER";
    std::string upper = input;
    // toupper is undefined for negative values, so each char is passed as unsigned.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

std::string KeysText(const host::ActionBinding& binding, host::BindingDevice device) {
    const auto& list = device == host::BindingDevice::Keyboard ? binding.keys : binding.pads;
    std::string text;
    for (const std::string& k : list) text += (text.empty() ? "" : " / ") + InputLabel(device, k);
    return text.empty() ? "-" : text;
}

void Load(host::Runtime& rt) {
    host::ControlBindings& b = rt.bindings;
    b.SetDefaults(Defaults());
    const std::string stored = rt.prefs().GetString(kPrefKey, "");
    if (stored.empty()) return;
    // The defaults are set before this point, because a missing or unreadable copy ends the
    // function with nothing more put in place.
    if (!b.FromJson(stored)) host::Log::Warning("ControlMap: the stored keys could not be read; the default keys play");
}

void Store(host::Runtime& rt) {
    // Without the key the next Load stops at Defaults(), so a player on the default map also
    // follows later changes to that table.
    if (rt.bindings.IsDefault()) rt.prefs().DeleteKey(kPrefKey);
    else rt.prefs().SetString(kPrefKey, rt.bindings.ToJson());
}

}  // namespace ControlMap
