#pragma once
// The in-run screens of the run scene: the head-up display (distance card with the run's
// coins, health bar or rush clock, speed, horn successes, high-speed time, oncoming-lane
// distance, fuel-barrel indicator, pause, camera, horn and lamp buttons), and the panels
// over it (pause, countdown, game over, mission complete, cabin notice).
#include "host/Object.h"
#include "host/Runtime.h"
#include "scenes/SceneIds.h"

#include <glm/glm.hpp>

#include <map>
#include <string>

class CameraFollow;
class PlayerController;
class UIDashBoard;
class UIManager;

namespace host {
class UiShapeLayout;
}

namespace scenes {

// The run screens' look, shared by their builders.
// ---------------------------------------------------------------- the screens

struct RunScreenRefs {
    UIManager* ui = nullptr;
    PlayerController* player = nullptr;
    UIDashBoard* dashBoard = nullptr;  // may be null
    CameraFollow* rig = nullptr;
};

// The head-up display, drawn under the control sets. Returns the widgets the scene's
// controls press by name: "horn", "signal-left", "signal-right", "hazard", "camera", "pause"
// and "cabin-tilt" (the notice offering tilt steering in the cabin view).
std::map<std::string, host::GameObject*> BuildRunHud(host::Runtime& rt, host::GameObject* hud,
                                                     const RunScreenRefs& refs);

// The in-run screen's layout for square and tall windows (see RunHudBuilder.cpp).
void LayOutHudForShapes(host::GameObject& hud, host::UiShapeLayout& shapes);

// The three control sets (touch, tilt, wheel), each with its pedals, handed to `ui` and
// hidden until the screen shows the one of the chosen method. Returns the wheel's image.
host::GameObject* BuildControlSets(host::Runtime& rt, host::GameObject* hud, UIManager* ui);

// The panels over everything: pause (with the two steering settings), countdown, game over,
// mission complete, and the settings panel opened from the pause panel. Returns "resume",
// "pause-garage", "steer", "steer-pos", "retry", "garage", "mission-ok", "pause-settings" and
// the settings panel's buttons ("settings-language", "settings-music", "settings-sound",
// "settings-steer", "settings-steer-pos", "settings-close").
std::map<std::string, host::GameObject*> BuildRunPanels(host::Runtime& rt, host::GameObject* hud,
                                                        const RunScreenRefs& refs);

// The end-of-run offers over the panels: the revive offer (watch a video, drive on with
// half the health or fuel), the double-coin offer over the game-over panel, and the rate
// request. Adds "revive-watch", "revive-decline", "double-watch", "double-cancel",
// "rate-now", "rate-later" and "rate-never" to `out`. Part of BuildRunPanels.
void BuildEndOfRunOffers(host::Runtime& rt, host::GameObject* hud, UIManager* ui,
                         std::map<std::string, host::GameObject*>& out);

// The garage, or the run again while the game has no menu scene.
void LoadGarage(host::Runtime& rt);

}  // namespace scenes
