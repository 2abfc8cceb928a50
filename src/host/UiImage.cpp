/*
 * Turns an image's fill settings into the outline of its filled part, in coordinates relative to
 * the rectangle: a four-point box for the straight fills, a fan round the centre for the radial
 * one.
 */
#include "host/UiImage.h"

#include <algorithm>
#include <cmath>

namespace host {

std::vector<glm::vec2> Image::FillPolygon() const {
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0.0f) return {};
    switch (fillMethod) {
        case FillMethod::Horizontal:
            if (fillOrigin == 1) return {{1.0f - f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {1.0f - f, 1.0f}};
            return {{0.0f, 0.0f}, {f, 0.0f}, {f, 1.0f}, {0.0f, 1.0f}};
        case FillMethod::Vertical:
            if (fillOrigin == 1) return {{0.0f, 1.0f - f}, {1.0f, 1.0f - f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
            return {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, f}, {0.0f, f}};
        case FillMethod::Radial360: break;
    }
    // a fan around the centre, from the origin's edge midpoint, sweeping f of a full turn
    constexpr float kTurn = 6.28318530718f;
    static const float kStart[4] = {-kTurn / 4, 0.0f, kTurn / 4, kTurn / 2};  // bottom, right, top, left
    const float start = kStart[std::clamp(fillOrigin, 0, 3)];
    const float dir = fillClockwise ? -1.0f : 1.0f;  // y up: clockwise turns the angle down
    const float sweep = f * kTurn;
    auto edge = [](float angle) {
        const glm::vec2 d{std::cos(angle), std::sin(angle)};
        // Stretches the direction until its longer axis reaches 0.5, which puts the point on the
        // unit square's border: at 45 degrees it lands on (1, 1).
        const float reach = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
        return glm::vec2(0.5f) + d * reach;
    };
    std::vector<std::pair<float, glm::vec2>> corners;
    const glm::vec2 cornerPoints[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};  // at 45, 135, 225, 315 degrees
    for (int i = 0; i < 4; ++i) {
        const float angle = kTurn / 8 + i * kTurn / 4;
        float travel = std::fmod((angle - start) * dir, kTurn);
        if (travel < 0.0f) travel += kTurn;
        // A quarter fill clockwise from the bottom starts at -90 degrees; the corner (0, 0) lies
        // 45 degrees along and is kept, the next at 135 is not, so the polygon is (0.5, 0.5),
        // (0.5, 0), (0, 0), (0, 0.5).
        if (travel > 0.0f && travel < sweep) corners.push_back({travel, cornerPoints[i]});
    }
    std::sort(corners.begin(), corners.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<glm::vec2> poly{glm::vec2(0.5f), edge(start)};
    for (auto& [travel, p] : corners) poly.push_back(p);
    poly.push_back(edge(start + dir * sweep));
    return poly;
}

}  // namespace host
