#pragma once
// One child of a roadside kid group; jumps for joy when the group is pleased.
#include "host/Animator.h"
#include "host/Object.h"

class KidController : public host::Behaviour<KidController> {
public:
    static constexpr const char* kHappyTrigger = "trigHappy";

    host::Ref<host::Animator> anim;  // the child's animation controller

    void Happy();
};
