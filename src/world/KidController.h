#pragma once
// One child of a roadside kid group; jumps for joy when the group is pleased.
#include "host/Animator.h"
#include "host/Object.h"

class KidController : public host::Behaviour<KidController> {
public:
    static constexpr const char* kHappyTrigger = "trigHappy";
    static constexpr const char* kJumpState = "Jump";
    static constexpr float kJumpSeconds = 4.0f;   // they cheer until the bus has gone by
    static constexpr float kJumpHeight = 1.1f;
    static constexpr float kJumpsPerSecond = 1.2f;

    host::Ref<host::Animator> anim;  // the child's animation controller
    float jumpPhase = 0.0f;          // 0..1: where in its hop this child starts (scene value)

    void Happy();

    void Start() override;
    // Takes the trigger and plays the jump: the child hops on its own beat for a while.
    void Update() override;

private:
    float groundY_ = 0.0f;
};
