#pragma once
// The player's keys and pad buttons for the run's controls: the defaults the README's
// controls table lists, the labels of the Controls page, and the copy kept in the
// preference file under "ControlMap".
#include "host/ControlBindings.h"

#include <string>
#include <vector>

namespace host {
class Runtime;
}

namespace ControlMap {

inline constexpr const char* kPrefKey = "ControlMap";

// Every action in the order the Controls page lists them.
std::vector<host::ActionBinding> Defaults();
// The page's caption of an action, in English and Indonesian.
std::vector<std::string> Caption(const std::string& action);
// A key or pad button as the player reads it ("W", "SPACE", "RT", "A").
std::string InputLabel(host::BindingDevice device, const std::string& input);
// The keys of an action as one text ("W / UP"), or "-" without any.
std::string KeysText(const host::ActionBinding& binding, host::BindingDevice device);

// Sets the defaults and then the player's stored map, if any (a damaged copy is ignored
// and the defaults play).
void Load(host::Runtime& rt);
// Stores the current map (nothing while it is the default).
void Store(host::Runtime& rt);

}  // namespace ControlMap
