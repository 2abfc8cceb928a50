#pragma once
// The looks of the four skies of a run, as sky materials for RenderSettings::skybox.
#include "host/Render.h"

namespace scenes {

// Index = sky id: 0 warm dusk, 1 clear day, 2 golden afternoon, 3 rainy night (any other
// id: the night). A fresh material each call.
host::MaterialRef MakeSkyMaterial(int id);

}  // namespace scenes
