#pragma once
#include "host/Object.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace host {

class UiSystem;

// Root of a widget tree. It covers the whole screen; its reference resolution is scaled to
// the screen by matching the width (0), the height (1) or a blend between them. Canvases
// are drawn by ascending sorting order (ties: the one created first below); a canvas inside
// another canvas is an ordinary part of the outer tree.
class Canvas : public Behaviour<Canvas> {
public:
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.0f;
    int sortingOrder = 0;

    float ScaleFactor(glm::vec2 screenSize) const;
    float scaleFactor() const;                         // for the current screen
    glm::vec2 CanvasSize(glm::vec2 screenSize) const;  // the screen in canvas units

    void Awake() override;
    void OnDestroy() override;

private:
    friend class UiSystem;
    uint64_t order_ = 0;  // registration order, for ties
};

}  // namespace host
