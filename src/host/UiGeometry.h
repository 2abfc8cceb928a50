#pragma once
// Where widgets are: rectangles in canvas units and the frames that place them on screen.
// Screen space is window pixels with the origin at the bottom left.

#include <glm/glm.hpp>

#include <array>

namespace host {

struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Where a widget is: its rectangle in its own space (origin at its pivot, canvas units)
// and the matrix from that space to screen pixels. Renderer and pointer routing both use it.
struct UiFrame {
    UiRect rect;
    glm::mat4 toScreen{1.0f};
    bool underCanvas = false;  // false: not inside any canvas (laid out on a 1:1 screen canvas)

    glm::vec2 ToScreen(glm::vec2 local) const { return glm::vec2(toScreen * glm::vec4(local, 0.0f, 1.0f)); }
    // corners in screen pixels: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right
    std::array<glm::vec2, 4> Corners() const;
    glm::vec2 Center() const { return ToScreen(rect.center()); }
    UiRect ScreenBounds() const;
    // The screen point inside the (possibly rotated) rectangle? False for a collapsed one.
    bool Contains(glm::vec2 screenPoint) const;
};

}  // namespace host
