#pragma once
// A label that follows the device the player used last: the key or the pad button that
// works a control, or a sentence that names them. Each device has its text in both
// languages; "{gas}", "{left}" ... in a text stand for the keys (or pad buttons) the
// player's map gives that action now, joined by "or". With `action` set, the keyboard and
// pad texts are the shortest name of that action's key or button (a key cap). An empty
// text hides `shown` while that device is in use. Put it on an object that stays active
// (the control itself); `shown` may be a child.
#include "host/Object.h"
#include "host/Runtime.h"
#include "host/UiWidgets.h"

#include <cstdint>
#include <string>
#include <vector>

class DeviceHint : public host::Behaviour<DeviceHint> {
public:
    host::Ref<host::Text> label;
    host::Ref<host::GameObject> shown;  // null: the label's own object
    std::string action;                 // a key cap of this action of the player's map
    bool fitShown = false;              // `shown` is as wide as the text (a key cap)
    // by language: {English, Indonesian}; one entry stands for both; empty: hidden
    std::vector<std::string> pointerText, keyboardText, gamepadText;

    void Update() override;

    // What `device` shows in `language` now ("" when it names nothing).
    std::string TextFor(host::InputDevice device, int language) const;
};
