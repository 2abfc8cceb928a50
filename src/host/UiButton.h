#pragma once
#include "host/Object.h"
#include "host/UiEvent.h"
#include "host/UiGraphic.h"

#include <glm/glm.hpp>

namespace host {

struct ColorBlock {
    glm::vec4 normalColor{1.0f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    glm::vec4 disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
};

// A clickable widget. A press needs a raycast graphic on the button or below it. A tap
// (down and up over the same button) invokes onClick when the button is interactable;
// otherwise the press is swallowed.
class Button : public Behaviour<Button> {
public:
    enum class Transition { None, ColorTint };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;  // tinted by the state colour; unset: the graphic on this object
    ColorBlock colors;
    UiEvent<> onClick;

    // interactable, and no enabled canvas group above says otherwise
    bool IsInteractable() const;
    // The click as a tap would deliver it: every click handler of this object runs
    // (onClick, event-trigger click entries, click handler components). Nothing happens for
    // a button that is inactive, disabled or not interactable. Returns whether it acted.
    bool Click();

    // State for drawing.
    bool isPressed() const;      // a pointer went down on it, is held, and is over it
    bool isHighlighted() const;  // a pointer is over it (hovering mouse, or pressed)
    glm::vec4 currentTint() const;
    Graphic* ResolvedTargetGraphic() const;

    void OnDisable() override;
};

}  // namespace host
