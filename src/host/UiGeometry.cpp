/*
 * Maps a widget's rectangle to screen pixels through its frame's matrix, and tests a screen point
 * by undoing that matrix, so a rotated widget is tested against its own turned shape and not
 * against its bounding box.
 */
#include "host/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace host {

std::array<glm::vec2, 4> UiFrame::Corners() const {
    return {ToScreen(rect.min), ToScreen({rect.min.x, rect.max.y}), ToScreen(rect.max),
            ToScreen({rect.max.x, rect.min.y})};
}

UiRect UiFrame::ScreenBounds() const {
    const auto c = Corners();
    UiRect r{c[0], c[0]};
    for (const glm::vec2& p : c) {
        r.min = glm::min(r.min, p);
        r.max = glm::max(r.max, p);
    }
    return r;
}

bool UiFrame::Contains(glm::vec2 p) const {
    if (!(rect.width() > 0.0f && rect.height() > 0.0f)) return false;
    // the rectangle's plane seen straight on: x' = a x + c y + tx, y' = b x + d y + ty
    const float a = toScreen[0][0], b = toScreen[0][1];
    const float c = toScreen[1][0], d = toScreen[1][1];
    const float tx = toScreen[3][0], ty = toScreen[3][1];
    const float det = a * d - b * c;
    // A matrix that squashes the plane to a line has no inverse to divide by, so no point counts
    // as inside.
    if (std::fabs(det) < 1e-12f) return false;
    const float px = p.x - tx, py = p.y - ty;
    const glm::vec2 local{(d * px - c * py) / det, (-b * px + a * py) / det};
    return rect.Contains(local);
}

}  // namespace host
