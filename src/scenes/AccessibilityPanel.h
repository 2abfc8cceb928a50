#pragma once
// The accessibility pages, opened from the settings panel: the gas for one hand ("GasMode"),
// captions of the sounds ("Captions"), less motion ("ReduceMotion"), the interface size
// ("TextSize"), the colours ("Palette") and the Controls page, where every
// key and pad button of the run can be changed. The back key closes the top page.
#include "host/Object.h"
#include "host/Runtime.h"

#include <map>
#include <string>

namespace scenes {

struct AccessibilityParts {
    host::GameObject* panel = nullptr;     // built inactive
    host::GameObject* controls = nullptr;  // the Controls page, built inactive
    // "access-gas", "access-captions", "access-motion", "access-text", "access-palette",
    // "access-controls", "access-close"; on the Controls page "controls-ACTION-key" and
    // "controls-ACTION-pad" for every action, "controls-move", "controls-keep",
    // "controls-reset", "controls-close"
    std::map<std::string, host::GameObject*> buttons;
};

// Builds both pages over `parent` (a canvas); `opener` is the panel under them (the settings
// panel), whose close button the back key presses again once they are closed.
AccessibilityParts BuildAccessibilityPanel(host::Runtime& rt, host::GameObject* parent, host::GameObject* opener);

// Shows the page and points the back key at its close button.
void OpenAccessibilityPanel(host::GameObject* panel);

// The text size, the palette and less motion stored in the preferences, applied to every
// widget.
void ApplyInterfaceSize(host::Runtime& rt);

}  // namespace scenes
