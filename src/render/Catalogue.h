#pragma once
// The procedural mesh catalogue: every model of the game, built at start. A scene names
// these meshes in its MeshRenderers (host/Render.h); an unknown name draws nothing.
//
// World units: z along the road (the bus drives towards +z), x across, y up; a lane is
// 7 units wide. Every vehicle's origin is on the ground at the centre of its footprint,
// its nose towards +z; wheels and a soft ground shadow are part of the vehicle mesh.
//
//   vehicles (painted parts take Material::paint)
//     "Bus_DEF"        player / traffic bus, default body      5.2 wide, 6.6 high, 22 long
//     "Bus_SHD"        player / traffic bus, super-high-deck   5.2 wide, 7.6 high, 22 long
//     "Car_Sedan" "Car_Hatchback" "Car_SUV" "Car_Pickup" "Car_MiniVan" "Truck_Box"
//     "Tanker"         the fuel tanker (its object name must contain "Pertamina")
//   lamps (emissive; switched by activating their objects; children of the vehicle)
//     "Lamp_Head"      one headlight lens   (1.1 x 0.5 x 0.2, centred on its origin)
//     "Lamp_Brake"     one brake lamp       (0.7 x 0.9 x 0.2, bottom edge at the origin)
//     "Lamp_Signal"    one turn signal      (0.5 x 0.5 x 0.5, wraps the body corner)
//   cabin view
//     "Bus_Cabin"      dashboard, pillars and roof edge seen from the driver's seat
//     "SteeringWheel"  the cabin wheel; lies in its local x-y plane, turns about local z
//   roadside
//     "Kid_A" "Kid_B"  one child, 2.6 high, facing -x (paint = shirt colour)
//     "FuelBarrel"     the floating fuel barrel, 2.4 high, centred on its origin
//   road pieces, centred on their reference point, road surface at y = 0,
//   lanes at x = -10.5, -3.5, 3.5, 10.5 (pieces of one stage share rotation zero)
//     stage 0 coastal highway  "Road_Pantura" (177.8 long)      "Road_Pantura_Long" (533.4)
//     stage 1 village road     "Road_Kampoeng_A" "Road_Kampoeng_B"  "Road_Kampoeng_Long"
//     stage 2 toll road        "Road_Cipali_A" "Road_Cipali_B"      "Road_Cipali_Long"
//     stage 3 city             "Road_Kota_A" "Road_Kota_B"          "Road_Kota_Long"
//                              "Simpang_Kota" (intersection, 29.64 long, cross street ±220)
//   effects and primitives
//     "Rain"           rain streaks in a 120 x 60 x 120 box around its origin; give it an
//                      additive material; the streaks fall by themselves
//     "Cube" "Sphere" "Cylinder" "Plane" (unit size, for anything else)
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
