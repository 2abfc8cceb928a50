/*
 * Start and Update share Follow, which changes z alone and in jumps.
 */
#include "world/TrafficGuard.h"

#include "world/GameManager.h"

#include <cmath>

void TrafficGuard::Start() {
    if (twoWayOnly && GameManager::MODE != eGameMode::TWO_WAY) gameObject()->SetActive(false);
    Follow();
}

void TrafficGuard::Follow() {
    if (!follow) return;
    glm::vec3& at = transform().localPosition;
    const float z = follow->transform().position().z + offsetZ;
    // From z 0, a target of 50 moves nothing; 51 moves the guard to 51.
    if (std::fabs(at.z - z) > kSlack) at.z = z;
}
