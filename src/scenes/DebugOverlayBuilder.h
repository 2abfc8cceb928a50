#pragma once
// The debug overlay every scene carries (F3, or --debug-overlay): the frame rate, the live
// traffic count (in a run) and the latest lines of the game's log, on a canvas of its own
// above the scene's screens and below the adverts. It takes no presses.
#include "host/Object.h"
#include "host/Runtime.h"

class MiscManager;

namespace scenes {

MiscManager* BuildDebugOverlay(host::Runtime& rt);

}  // namespace scenes
