#pragma once
// An image widget: a sprite or a plain rectangle, filled in part along a line or round
// its centre.
#include "host/Object.h"
#include "host/UiGraphic.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace host {

enum class FillMethod { Horizontal, Vertical, Radial360 };
// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial360 0 bottom, 1 right, 2 top, 3 left.

class Image : public Behaviour<Image, Graphic> {
public:
    std::string sprite;  // sprite name; empty draws a plain rectangle of `color`
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;  // Radial360 only
    bool preserveAspect = false;
    float lowShare = 0.0f;  // a meter (UiSignal::Meter) shows its low state at or below this fill

    // The filled part of the rectangle as a polygon (a triangle fan from its first point)
    // in rectangle-relative coordinates (0, 0) bottom-left to (1, 1) top-right. Empty when
    // nothing is filled. fillAmount is clamped to 0..1.
    std::vector<glm::vec2> FillPolygon() const;
};

}  // namespace host
