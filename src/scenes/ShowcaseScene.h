#pragma once
// A self-running stretch of road to look at the drawing with: the player's bus driving
// among cars, traffic buses and a fuel tanker, kids at the roadside who cheer as the bus
// passes, a floating fuel barrel and a small head-up display. Used by the renderer's
// screenshot test and to judge frame times; it also shows how to dress a bus.
#include "host/Render.h"
#include "host/Runtime.h"
#include "scenes/PlayerBusBuilder.h"

#include <glm/glm.hpp>

namespace host {
class Text;
class Image;
}  // namespace host

namespace scenes {

// The cabin view: a camera at the driver's eye with the dashboard and the turning wheel,
// as a child of `parent` (the camera rig or the bus). Returns the wheel object
// (`cabinSteer`), which is left inactive.
host::GameObject* AddCabinView(host::Runtime& rt, host::GameObject* parent, int body, host::Camera** camera);

struct ShowcaseOptions {
    int stage = 0;        // 0 coastal highway, 1 village, 2 toll road, 3 city
    int sky = 1;          // 0 dusk, 1 day, 2 afternoon, 3 rainy night
    int body = 0;         // 0 DEF, 1 SHD
    bool cabin = false;   // look from the driver's seat
    int traffic = 14;     // vehicles on the road
    unsigned seed = 7;
};

// What the test and a viewer may want to reach in the built scene.
struct Showcase {
    host::GameObject* bus = nullptr;
    host::Text* distance = nullptr;  // the HUD label in the top-left panel
    host::Image* health = nullptr;   // the health bar fill
};

// Builds the showcase into the active scene of `rt`.
Showcase BuildShowcaseScene(host::Runtime& rt, const ShowcaseOptions& options = {});

}  // namespace scenes
