/*
 * Gathers the models of all three families into one list, returned by value.
 */
#include "render/Catalogue.h"

namespace render {

Catalogue BuildCatalogue() {
    Catalogue out;
    out.reserve(48);
    AddVehicleModels(out);
    AddPropModels(out);
    AddRoadModels(out);
    return out;
}

}  // namespace render
