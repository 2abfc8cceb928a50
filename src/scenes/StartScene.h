#pragma once
#include "host/Runtime.h"

namespace scenes {
// The start scene (build number 0): the splash.
void BuildStartScene(host::Runtime& rt);
// Registers every scene of the game with the runtime: the splash (0), "Menu" (1), "Run" (2).
void RegisterScenes(host::Runtime& rt);
}  // namespace scenes
