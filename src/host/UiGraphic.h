#pragma once
#include "host/Object.h"
#include "host/UiSignal.h"

#include <glm/glm.hpp>

namespace host {

// Something drawn in a widget's rectangle. Raycast targets receive pointer presses.
class Graphic : public Component {
public:
    glm::vec4 color{1.0f};  // RGBA 0..1
    bool raycastTarget = true;
    UiSignal signal = UiSignal::None;  // a state the renderer also shows by shape, in the palette

    void OnDisable() override;
};

}  // namespace host
