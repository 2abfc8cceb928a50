#pragma once
#include "host/Object.h"
#include "host/UiButton.h"
#include "host/UiText.h"

#include <string>
#include <vector>

namespace host {

// A popup that the keyboard and the gamepad work: while it is the open popup (the topmost
// active group), Enter or Space (pad A) presses its focused button as a tap would, Tab and
// Shift+Tab walk its buttons and the arrow keys (the D-pad) go to the nearest one in their
// direction. The focus starts on the first button, the popup's main one; a group that
// stays open under another popup gets its focus back where it was. `hint`, when set, names
// the key of the device used last on a small cap (`hintCap`, else the hint's own object)
// above the focused button's top-left corner (below it at the top of the window), clear
// of its caption and of the focus ring; only the open popup shows
// it, and nobody while the player uses a pointer.
class FocusGroup : public Behaviour<FocusGroup> {
public:
    std::vector<Ref<Button>> buttons;  // in the order Tab walks them; [0] is the main button
    Ref<Text> hint;
    Ref<GameObject> hintCap;
    std::string keyboardHint = "ENTER";
    std::string gamepadHint = "A";
    Ref<Button> remembered;  // where the focus was while this group was open

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    GameObject* Cap() const;
};

}  // namespace host
