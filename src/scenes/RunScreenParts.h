#pragma once
// What the run screens' build steps (RunScreens.cpp, RunHudBuilder.cpp) hand one another:
// the widgets of a panel or of the head-up display that are wired once all of them stand,
// and the places of a card's widgets in the layouts for other window shapes.
#include "host/Object.h"
#include "host/UiWidgets.h"
#include "scenes/SettingsPanel.h"
#include "scenes/WidgetKit.h"

#include <glm/glm.hpp>

namespace scenes {

// The head-up display's widgets that are wired once all of them stand.
struct HudParts {
    host::Text* distance = nullptr;
    host::Text* parapap = nullptr;
    host::Text* highspeed = nullptr;
    host::Text* opposite = nullptr;
    host::Text* speed = nullptr;
    IconButtonParts pause, cam, senLeft, senRight, hazard;
    host::GameObject* horn = nullptr;
};

// The pause panel's buttons and its settings panel.
struct PausePanel {
    host::Button* resume = nullptr;
    host::Button* garage = nullptr;
    host::Button* steer = nullptr;
    host::Button* steerPos = nullptr;
    IconButtonParts settings;
    SettingsPanelParts settingsPanel;
};

// The game-over panel's buttons.
struct GameOverPanel {
    host::Button* retry = nullptr;
    host::Button* garage = nullptr;

    // One line of its summary: the caption, the figure (none on the bonus line) and the
    // coins it paid.
    struct Row {
        host::Text* caption = nullptr;
        host::Text* figure = nullptr;
        host::Text* money = nullptr;
    };
};

// Where a widget of a card stands in one of the screen's layouts: its child path, its
// position, its size (zero: as built).
struct CardSpot {
    const char* name;
    glm::vec2 at;
    glm::vec2 size{0.0f};
};

}  // namespace scenes
