/*
 * Turns a sky number into a material by copying one row of a table of colours, sun altitude and
 * cloud amount into shader properties.
 */
#include "scenes/SkyLooks.h"

#include <string>

namespace scenes {

host::MaterialRef MakeSkyMaterial(int id) {
    static constexpr SkyLook kLooks[] = {
        {{64, 92, 158}, {247, 170, 102}, {196, 150, 112}, {255, 214, 150}, {255, 205, 160}, 14.0f, 0.45f},  // warm dusk
        {{52, 120, 214}, {186, 219, 245}, {170, 190, 205}, {255, 250, 228}, {255, 252, 240}, 52.0f, 0.35f},  // clear day
        {{78, 134, 200}, {238, 214, 160}, {200, 180, 140}, {255, 236, 180}, {255, 236, 196}, 28.0f, 0.3f},  // golden afternoon
        // rainy night: a moonlit overcast, dark but readable; the headlamps light the road
        {{12, 18, 36}, {48, 58, 84}, {30, 35, 48}, {190, 200, 230}, {92, 104, 140}, 35.0f, 0.8f},
    };
    constexpr int kNight = 3;
    // Numbers outside 0 to 2 fall back to the night row, so -1 and 7 both give night and the table
    // is never read out of bounds.
    const int look = id >= 0 && id < kNight ? id : kNight;
    const SkyLook& l = kLooks[look];
    auto rgb = [](const int c[3]) { return glm::vec4(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f); };
    auto sky = host::MakeMaterial("Sky" + std::to_string(id));
    sky->SetColor("_TopColor", rgb(l.top));
    sky->SetColor("_HorizonColor", rgb(l.horizon));
    sky->SetColor("_GroundColor", rgb(l.ground));
    sky->SetColor("_SunColor", rgb(l.sun));
    sky->SetColor("_SunTint", rgb(l.tint));
    sky->SetFloat("_SunAltitude", l.sunAltitude);
    sky->SetFloat("_Clouds", l.clouds);
    if (look == kNight) sky->SetFloat("_Stars", 0.0f);
    // Uses the number as passed, not the row chosen: even ids give 45, odd positive ones 225.
    sky->SetInt("_Rotation", (id % 2) * 180 + 45);
    return sky;
}

}  // namespace scenes
