#pragma once
// Where the keyboard's and the pad's focus goes next among a popup's buttons: Tab and
// Shift+Tab walk them in their listed order (round again at the ends), the arrow keys go to
// the nearest button on screen in that direction (and stay at the edge).
#include "host/Object.h"
#include "host/UiButton.h"

#include <glm/glm.hpp>

#include <vector>

namespace host {

enum class FocusMove { Next, Previous, Left, Right, Up, Down };

// A button the focus may rest on: active in the scene and interactable.
bool Focusable(const Button* button);

// The button a move from `from` lands on, or null when the focus stays. `screen` is the
// window size the buttons are laid out in.
Button* FocusTarget(const std::vector<Ref<Button>>& buttons, const Button* from, FocusMove move, glm::vec2 screen);

}  // namespace host
