#pragma once
// Places a steering control's screen rectangle on the side of the screen the player chose
// ("SteerPos": 0 left, 1 right) and tells listeners after every placement.
#include "host/Event.h"
#include "host/Object.h"
#include "host/UiWidgets.h"

#include <glm/glm.hpp>

#include <vector>

class LeftRightInputManager : public host::Behaviour<LeftRightInputManager> {
public:
    using OnPositionChangedEventHandler = host::Event<>;

    host::Ref<host::RectTransform> rect;  // its own rectangle
    std::vector<glm::vec2> minAnchor;     // one entry per "SteerPos" value
    std::vector<glm::vec2> maxAnchor;
    std::vector<glm::vec2> prefsPosition;

private:
    int prefs = 0;  // the current position

public:
    OnPositionChangedEventHandler onChanged;

    // Places the control for position p; a position without a table entry places it as 0.
    void SetPosition(int p);
    int Position() const { return prefs; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
