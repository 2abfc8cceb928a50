#pragma once
// The splash scene (build number 0): the game's name over a road at dusk while the menu
// loads behind it. The menu takes over when the short animation ends; a tap or a key
// skips the wait.
#include "host/Runtime.h"
#include "scenes/SceneIds.h"

namespace scenes {

void BuildSplashScene(host::Runtime& rt);

}  // namespace scenes
