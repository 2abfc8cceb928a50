#pragma once
// The settings panel, shared by the menu and the pause panel of a run: the language button
// (with the flag of the language in use), the music and sound switches, the control method
// ("Steer") and the steering side ("SteerPos"), and a close button. The back key closes it.
#include "host/Object.h"
#include "host/Runtime.h"
#include "host/UiWidgets.h"
#include "scenes/WidgetKit.h"

#include <map>
#include <string>

namespace scenes {

struct SettingsPanelParts {
    host::GameObject* panel = nullptr;  // built inactive
    // "settings-language", "settings-music", "settings-sound", "settings-steer",
    // "settings-steer-pos", "settings-close", "settings-access" and the accessibility
    // pages' buttons (see AccessibilityPanel.h)
    std::map<std::string, host::GameObject*> buttons;
};

// Builds the panel over `parent` (a canvas). `backAfter` is the button the back key presses
// again once the panel is closed (null: the scene's default stays).
SettingsPanelParts BuildSettingsPanel(host::Runtime& rt, host::GameObject* parent, host::Button* backAfter = nullptr);

// One settings line on `card`, `y` above its centre: a caption on the left and a button
// (returned) on the right.
host::Button* SettingsRow(host::Runtime& rt, host::GameObject* card, const std::string& name, const std::string& buttonName,
                          float y, const Words& caption, const std::string& icon, glm::vec2 buttonSize = {220.0f, 56.0f});

// Shows the panel and points the back key at its close button.
void OpenSettingsPanel(host::GameObject* panel);

}  // namespace scenes
