#pragma once
// A label that follows the device the player used last: the key or the pad button that
// works a control, or a sentence that names them. Each device has its text in both
// languages; an empty text hides `shown` (a key cap, say) while that device is in use.
// Put it on an object that stays active (the control itself); `shown` may be a child.
#include "host/Object.h"
#include "host/Runtime.h"
#include "host/UiWidgets.h"

#include <string>
#include <vector>

class DeviceHint : public host::Behaviour<DeviceHint> {
public:
    host::Ref<host::Text> label;
    host::Ref<host::GameObject> shown;  // null: the label's own object
    // by language: {English, Indonesian}; one entry stands for both; empty: hidden
    std::vector<std::string> pointerText, keyboardText, gamepadText;

    void Update() override;

    // The text of `device`'s entry for `language` ("" when the device names nothing).
    const std::string& TextFor(host::InputDevice device, int language) const;
};
