/*
 * Moves the coins from `from` to `to` in arcs, each starting 0.06 s after the one before, and
 * deactivates the object at `duration`.
 */
#include "progress/CoinBurst.h"

#include "host/Runtime.h"

#include <algorithm>
#include <cmath>

void CoinBurst::Update() {
    t_ += host::Time::deltaTime();
    const float n = static_cast<float>(std::max<size_t>(coins.size(), 1));
    for (size_t i = 0; i < coins.size(); ++i) {
        if (!coins[i]) continue;
        // With 10 coins and 0.9 s a flight lasts 0.3 s: the last coin starts at 0.54 s and lands
        // at 0.84 s.
        const float k = std::clamp((t_ - 0.06f * static_cast<float>(i)) / (duration - 0.06f * n), 0.0f, 1.0f);
        const float lift = std::sin(k * 3.14159f) * (40.0f + 12.0f * static_cast<float>(i % 3));
        coins[i]->anchoredPosition = glm::mix(from, to, k * k) + glm::vec2(0.0f, lift);
    }
    if (t_ >= duration) gameObject()->SetActive(false);
}
