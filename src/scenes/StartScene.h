#pragma once
#include "host/Runtime.h"

namespace scenes {
// The start scene (build number 0): until the splash exists, a few objects that show the
// host running.
void BuildStartScene(host::Runtime& rt);
// Registers every scene of the game with the runtime.
void RegisterScenes(host::Runtime& rt);
}  // namespace scenes
