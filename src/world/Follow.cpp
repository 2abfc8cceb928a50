/*
 * Start stores the vector from this object to the target; Update subtracts it to find the goal,
 * with the clamp preventing overshoot on long frames.
 */
#include "world/Follow.h"

#include "host/Runtime.h"

#include <algorithm>

void Follow::Start() {
    if (target) offset_ = target->transform().position() - transform().position();
}

void Follow::Update() {
    if (!target) return;
    const float k = std::clamp(host::Time::deltaTime() * speed, 0.0f, 1.0f);
    const glm::vec3 at = transform().position();
    transform().SetPosition(at + (target->transform().position() - offset_ - at) * k);
}
