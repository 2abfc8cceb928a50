#pragma once
// Turns its object every physics step by `rotationSpeed` degrees about its own axes.
#include "host/Object.h"

class RotatingItem : public host::Behaviour<RotatingItem> {
public:
    glm::vec3 rotationSpeed{0.0f};  // degrees per physics step (scene value)

    void FixedUpdate() override;
};
