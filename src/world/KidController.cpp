/*
 * Hops a child by offsetting its local height from the one stored at Start; Happy just sets a
 * trigger, which Update consumes to enter the jump state.
 */
#include "world/KidController.h"

#include <cmath>

void KidController::Happy() {
    if (anim) anim->SetTrigger(kHappyTrigger);
}

void KidController::Start() { groundY_ = transform().localPosition.y; }

void KidController::Update() {
    host::Animator* a = anim.get();
    if (!a) return;
    if (a->ConsumeTrigger(kHappyTrigger)) a->Play(kJumpState);
    glm::vec3 p = transform().localPosition;
    float y = groundY_;
    if (a->currentState() == kJumpState && a->stateTime() < kJumpSeconds) {
        // The absolute sine gives one hop per whole beat, 2.4 a second; at phase 0 the first peak
        // comes after about 0.21 s.
        const double beat = static_cast<double>(a->stateTime()) * (2.0 * kJumpsPerSecond) + jumpPhase;
        y += static_cast<float>(std::fabs(std::sin(beat * 3.14159265358979))) * kJumpHeight;
    }
    if (p.y != y) {
        p.y = y;
        transform().localPosition = p;
    }
}
