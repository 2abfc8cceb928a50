#pragma once
// Keeps its object where it stood from `target` at the start, catching up by the fraction
// Δt × `speed` of the way each frame.
#include "host/Object.h"

class Follow : public host::Behaviour<Follow> {
public:
    host::Ref<host::GameObject> target;
    float speed = 1.0f;

    void Start() override;
    void Update() override;

private:
    glm::vec3 offset_{0.0f};
};
