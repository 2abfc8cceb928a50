#pragma once
// The procedural mesh catalogue: every model of the game, built at start. Names are
// listed in host/Render.h.
#include "render/MeshBuilder.h"

#include <string>
#include <utility>
#include <vector>

namespace render {

using Catalogue = std::vector<std::pair<std::string, MeshData>>;

Catalogue BuildCatalogue();

// The parts, one function per family (models/*.cpp).
void AddVehicleModels(Catalogue& out);
void AddPropModels(Catalogue& out);
void AddRoadModels(Catalogue& out);

}  // namespace render
