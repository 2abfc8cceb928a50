#include "scenes/TutorialBuilder.h"

#include "scenes/RunScene.h"
#include "world/TutorialManager.h"

namespace scenes {

void BuildTutorial(host::Runtime& rt, host::GameObject* hud, TutorialManager* manager, RunControls* controls) {
    (void)rt;
    (void)hud;
    (void)manager;
    (void)controls;
}

}  // namespace scenes
