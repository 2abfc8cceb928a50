#pragma once
// The run's look: the sky controller with the four skies and the rain that follows the bus,
// the world bend over every renderer of the scene and its templates, the headlight pools of
// the bus and the traffic, and the fuel barrel's spin.
#include "host/Object.h"
#include "host/Runtime.h"

#include <vector>

namespace host {
class Light;
class Projector;
}  // namespace host
class CurvedManager;
class SkyboxController;

namespace scenes {

struct Scenery {
    SkyboxController* sky = nullptr;
    CurvedManager* curve = nullptr;
    host::GameObject* rain = nullptr;
};

// The sky controller (first, so the sky is chosen before the headlights and the bend
// start) and the world bend. Call at the start of the run scene's build.
Scenery BuildSky(host::Runtime& rt);

// The rain follows `bus` from above and ahead of it.
void FollowWithRain(const Scenery& scenery, host::GameObject* bus);

// A HeadLightController on `holder` for the projector's pool and the lamp's light.
void ControlHeadLights(host::GameObject* holder, host::Projector* projector, host::Light* light);

// A headlight pool under `parent` (a live object or a template), `at` in its space,
// shown only at night.
void AddHeadLightPool(host::Runtime& rt, host::GameObject* parent, glm::vec3 at, bool isTemplate);

// Puts every drawn tree of the active scene and of the templates under the world bend,
// except the trees of `skip` (the camera rig: the cabin rides with the eye).
void BendWorld(host::Runtime& rt, const std::vector<host::GameObject*>& skip);

}  // namespace scenes
