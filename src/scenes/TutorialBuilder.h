#pragma once
// The tutorial of the run scene: the lesson popups with their buttons on the in-run screen.
#include "host/Object.h"
#include "host/Runtime.h"
#include "scenes/WidgetKit.h"

class RunControls;
class TutorialManager;

namespace scenes {

// Builds the lessons into the in-run screen `hud`; their buttons are registered with `controls`
// under the names "tutorial-horn", "tutorial-health" and "tutorial-timer". Call inside the run
// scene's build, before its first frame.
void BuildTutorial(host::Runtime& rt, host::GameObject* hud, TutorialManager* manager, RunControls* controls);

// The first lesson's hint of one control method: the card's name, its icon and how that
// method steers.
struct ControlHint {
    const char* name;
    const char* icon;
    Words steer;
};

}  // namespace scenes
