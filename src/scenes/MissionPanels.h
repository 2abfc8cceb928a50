#pragma once
// The daily mission's two panels: the small one of the in-run display and the one of the
// menu (time left today, the mission sentence, progress, prize and the done marker).
#include "host/Object.h"
#include "host/Runtime.h"

class MissionDashboard;
class MissionUIManager;

namespace scenes {

// Top left of the in-run display, under the figures' chips.
MissionDashboard* BuildMissionDashboard(host::Runtime& rt, host::GameObject* hud);

// A card of `size` centred at `pos` in `parent`.
MissionUIManager* BuildMissionMenuPanel(host::Runtime& rt, host::GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                                        glm::vec2 size = glm::vec2(420.0f, 200.0f));

}  // namespace scenes
