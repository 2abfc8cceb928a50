/*
 * Swings the object about its z axis during the first 0.6 s of every 2 s, fading from 12 degrees
 * to 0.
 */
#include "progress/GiftWobble.h"

#include "host/Runtime.h"

#include <cmath>

void GiftWobble::Update() {
    if (!anim || !anim->enabled()) return;
    t_ += host::Time::deltaTime();
    const float phase = std::fmod(t_, 2.0f);  // a shake, then a rest
    // 31.4159 radians a second are five swings a second, so three whole swings fit into the 0.6 s.
    const float angle = phase < 0.6f ? 12.0f * std::sin(phase * 31.4159f) * (1.0f - phase / 0.6f) : 0.0f;
    transform().SetLocalEulerAngles({0.0f, 0.0f, angle});
}
