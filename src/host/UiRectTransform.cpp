/*
 * Finds a widget's frame through the UI system, by default for the runtime's current screen size.
 */
#include "host/UiRectTransform.h"

#include "host/Ui.h"
#include "host/UiWidgetsCommon.h"

namespace host {

UiFrame RectTransform::frame() const { return Frame(detail::CurrentScreen()); }
UiFrame RectTransform::Frame(glm::vec2 screen) const { return UiSystem::FrameOf(*gameObject(), screen); }

}  // namespace host
