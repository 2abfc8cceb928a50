/*
 * Derives a button's state on demand from its own flag, the canvas groups above it and the
 * pointers the UI system tracks, caching nothing.
 */
#include "host/UiButton.h"

#include "host/Runtime.h"
#include "host/Ui.h"
#include "host/UiWidgetsCommon.h"

#include <algorithm>

namespace host {

bool Button::IsInteractable() const {
    if (!interactable) return false;
    // Starts at the button's own object; one active group that is not interactable vetoes,
    // whatever nearer groups say.
    for (const GameObject* g = gameObject(); g; g = g->parent())
        for (auto& c : g->components())
            if (auto* group = ComponentCast<const CanvasGroup>(c.get()))
                if (group->isActiveAndEnabled() && !group->interactable) return false;
    return true;
}

bool Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    PointerEventData data;
    data.pointerId = -1;
    data.position = data.pressPosition = UiSystem::FrameOf(*gameObject(), detail::CurrentScreen()).Center();
    UiSystem::Execute(gameObject(), EventTriggerType::PointerClick, data);
    return true;
}

bool Button::isPressed() const {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt && rt->ui().IsPressed(gameObject());
}

bool Button::isHighlighted() const {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt && rt->ui().IsHovered(gameObject());
}

glm::vec4 Button::currentTint() const {
    // Order matters: a pressed button also counts as hovered, so testing highlight first would
    // hide the pressed colour.
    if (!IsInteractable()) return colors.disabledColor;
    if (isPressed()) return colors.pressedColor;
    if (isHighlighted()) return colors.highlightedColor;
    return colors.normalColor;
}

Graphic* Button::ResolvedTargetGraphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

// Ends a held press now, without a click, rather than at the next frame's pointers.
void Button::OnDisable() { detail::ReleaseInactivePresses(); }

}  // namespace host
