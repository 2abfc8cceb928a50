#pragma once
// The roadside kids of the run scene: the kid group templates, their spawn points and the
// "ParapapLimit" zone on the bus.
#include "host/Object.h"
#include "host/Runtime.h"

class KidManager;

namespace scenes {

// Builds the kids into the active scene. Call inside the run scene's build, before its first frame.
void BuildKids(host::Runtime& rt, host::GameObject* bus, KidManager* manager);

}  // namespace scenes
