#pragma once
#include "host/Object.h"
#include "host/UiButton.h"
#include "host/UiText.h"

#include <string>
#include <vector>

namespace host {

// A popup that the keyboard and the gamepad work: while it is the open popup (the topmost
// active group), Enter or Space (pad A) presses its focused button as a tap would, and the
// arrow keys or Tab (the D-pad) move the focus between its buttons. The focus starts on
// the first button, the popup's main one. `hint`, when set, names the key of the device
// used last and is hidden while the player uses a pointer.
class FocusGroup : public Behaviour<FocusGroup> {
public:
    std::vector<Ref<Button>> buttons;  // in the order Tab walks them; [0] is the main button
    Ref<Text> hint;
    std::string keyboardHint = "ENTER";
    std::string gamepadHint = "A";

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
};

}  // namespace host
