#pragma once
#include "host/Object.h"
#include "host/UiGeometry.h"

#include <glm/glm.hpp>

#include <array>

namespace host {

// A widget's rectangle relative to its parent's rectangle. Local rotation and scale come
// from the object's Transform (`transform().SetLocalEulerAngles(...)` turns a widget);
// within a canvas the Transform's position is not used. An object without a RectTransform
// inside a canvas fills its parent.
class RectTransform : public Behaviour<RectTransform> {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 anchoredPosition{0.0f};  // pivot relative to the anchors' reference point
    glm::vec2 sizeDelta{100.0f};       // size beyond the anchors' span
    glm::vec2 pivot{0.5f};

    // For the current screen size (Runtime input), or a given one.
    UiFrame frame() const;
    UiFrame Frame(glm::vec2 screenSize) const;
    UiRect rect() const { return frame().rect; }  // own space, canvas units
    // Screen pixels (a screen-space canvas: world corners are screen corners):
    // 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    std::array<glm::vec2, 4> GetWorldCorners() const { return frame().Corners(); }
    std::array<glm::vec2, 4> GetWorldCorners(glm::vec2 screenSize) const { return Frame(screenSize).Corners(); }
    glm::vec2 screenCenter() const { return frame().Center(); }
    bool ContainsScreenPoint(glm::vec2 p) const { return frame().Contains(p); }

    glm::vec3 localEulerAngles() const { return transform().localEulerAngles(); }
    void SetLocalEulerAngles(const glm::vec3& degrees) { transform().SetLocalEulerAngles(degrees); }
};

}  // namespace host
