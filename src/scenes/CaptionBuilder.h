#pragma once
// The captions of the run's sounds: three lines high on the screen, clear of the controls
// at the bottom and the figures at the top, that take no presses.
#include "host/Object.h"
#include "host/Runtime.h"

class CaptionManager;

namespace scenes {

CaptionManager* BuildCaptions(host::Runtime& rt, host::GameObject* hud);

}  // namespace scenes
