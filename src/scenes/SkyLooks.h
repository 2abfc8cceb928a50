#pragma once
// The looks of the four skies of a run, as sky materials for RenderSettings::skybox.
#include "host/Render.h"

namespace scenes {

// Index = sky id: 0 warm dusk, 1 clear day, 2 golden afternoon, 3 rainy night (any other
// id: the night). A fresh material each call.
host::MaterialRef MakeSkyMaterial(int id);

// One sky of MakeSkyMaterial's table: its colours (0-255 each) from the zenith down to the
// ground, the sun's and its tint of the scene, the sun's altitude in degrees and the share
// of the sky the clouds cover.
struct SkyLook {
    int top[3], horizon[3], ground[3], sun[3], tint[3];
    float sunAltitude, clouds;
};

}  // namespace scenes
