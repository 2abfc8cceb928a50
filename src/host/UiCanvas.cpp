/*
 * Turns a screen size into the canvas scale and the size in canvas units, and keeps the canvas
 * registered with the UI system from Awake to OnDestroy.
 */
#include "host/UiCanvas.h"

#include "host/Runtime.h"
#include "host/Ui.h"
#include "host/UiWidgetsCommon.h"

#include <algorithm>
#include <cmath>

namespace host {

float Canvas::ScaleFactor(glm::vec2 screen) const {
    if (!(referenceResolution.x > 0.0f && referenceResolution.y > 0.0f && screen.x > 0.0f && screen.y > 0.0f))
        return 1.0f;
    // blend in log space, so matching halfway between a wide and a tall screen is fair
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // A 2560x720 screen against 1280x720 gives logs 1 and 0; a match of 0.5 then yields 2^0.5,
    // about 1.41.
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * m);
}

float Canvas::scaleFactor() const { return ScaleFactor(detail::CurrentScreen()); }

glm::vec2 Canvas::CanvasSize(glm::vec2 screen) const { return screen / ScaleFactor(screen); }

void Canvas::Awake() { Runtime::Current().ui().RegisterCanvas(this); }

void Canvas::OnDestroy() {
    // Unlike Awake, this accepts that no runtime exists any more.
    if (Runtime* rt = Runtime::CurrentOrNull()) rt->ui().UnregisterCanvas(this);
}

}  // namespace host
