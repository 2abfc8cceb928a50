/*
 * OnEnable fixes x and z where the object stands and takes only the height from the list;
 * FixedUpdate then moves at constant speed and picks the next height on arrival, wrapping to the
 * first.
 */
#include "world/FloatingItem.h"

#include "host/Runtime.h"

#include <glm/geometric.hpp>

void FloatingItem::OnEnable() {
    targetPosition = transform().position();
    if (!yPointPos.empty()) {
        posIndex %= static_cast<int>(yPointPos.size());
        targetPosition.y = yPointPos[static_cast<size_t>(posIndex)];
    }
}

void FloatingItem::FixedUpdate() {
    const glm::vec3 at = transform().position();
    const glm::vec3 to = targetPosition - at;
    const float left = glm::length(to);
    const float step = host::Time::deltaTime() * speed;
    // Lands exactly on the target when the step would overshoot, and does not divide by a zero
    // distance.
    transform().SetPosition(left <= step || left == 0.0f ? targetPosition : at + to / left * step);
    if (glm::distance(transform().position(), targetPosition) < kArriveDistance && !yPointPos.empty()) {
        posIndex = (posIndex + 1) % static_cast<int>(yPointPos.size());
        targetPosition.y = yPointPos[static_cast<size_t>(posIndex)];
    }
}
